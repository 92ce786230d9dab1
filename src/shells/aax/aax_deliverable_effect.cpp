/*
 * Supplies the effect's engine file name and category from one constant built on first use.
 */
#include "shells/aax/aax_deliverable.h"

namespace kx4::aax_shell
{

const AaxDeliverable& ThisDeliverable()
{
    static const AaxDeliverable deliverable{"Voltarium KX-4 Effect Shared.bin", AAX_ePlugInCategory_Effect};
    return deliverable;
}

} // namespace kx4::aax_shell
