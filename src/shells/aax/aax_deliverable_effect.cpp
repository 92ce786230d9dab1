#include "shells/aax/aax_deliverable.h"

namespace voltarium::aax_shell
{

const AaxDeliverable& ThisDeliverable()
{
    static const AaxDeliverable deliverable{"Voltarium KX-4 Effect Shared.bin", AAX_ePlugInCategory_Effect};
    return deliverable;
}

} // namespace voltarium::aax_shell
