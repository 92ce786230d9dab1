#pragma once

#include <array>
#include <cstddef>

namespace nd4
{

/** The six resonating objects of the Vorrel filter: each object's mode frequency ratios and a table of modal
    amplitudes over the excitation position.

    Row r of an amplitude table is the object excited at position r / 126 (0 to 0.5; the other half mirrors it);
    column i is mode i. The tables are computed once from the objects' mode shapes sampled on a grid and read
    between grid points by linear interpolation:
    - the string (object 3): sin(n pi x) on 22 segments, at half amplitude;
    - the bars (objects 4 and 5 share one table): the string's shapes at 1 / sqrt(2) amplitude;
    - the circular membrane (object 1): J_n(j_nm u) along a diameter, u from -1 to 1 on 41 segments, at half
      amplitude; the ratios skip the modes with seven and eight nodal diameters;
    - objects 0 and 2 have no table of their own and take the membrane's and the string's.
    An amplitude is the magnitude of the interpolated shape, kept at least 0.00001 (scaled with the table) so no
    mode vanishes; an exact zero is kept as -0.00001. */
class VorrelResonatorData
{
public:
    static constexpr std::size_t kObjects = 6;
    static constexpr std::size_t kModes = 21;
    static constexpr std::size_t kRows = 64;
    /** Modes the filter bank runs. */
    static constexpr std::size_t kBankModes = 17;
    static constexpr float kRowsPerPosition = 126.0f;

    struct Object
    {
        /** Mode frequency ratios; the first is 1, slots past the bank's modes are 0. */
        std::array<float, kModes + 3> ratios;
        std::array<std::array<float, kModes>, kRows> amplitudes;
    };

    /** The process-wide tables, computed on first use. */
    static const VorrelResonatorData& Get();

    const Object& object(std::size_t n) const noexcept { return _objects[n]; }

    /** Every set of mode gains is scaled to sum to this: the string's gains at row 21.42. */
    float ReferenceGain() const noexcept { return _referenceGain; }

private:
    VorrelResonatorData();

    std::array<Object, kObjects> _objects;
    float _referenceGain;
};

} // namespace nd4
