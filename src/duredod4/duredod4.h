#pragma once

// The nd4 DSP library: the module base, typed ports, port arrays and groups, the per-class port registry and the
// named-request keys. DSP classes include this header.
//
//   class Attenuator final : public nd4::Module<Attenuator>
//   {
//   public:
//       nd4::InputVar inLevel{this, "inLevel", 5.0f};
//       nd4::HybridInputBuffer inAudio{this, "inAudio"};
//       nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
//
//       explicit Attenuator(float rate) : Module(rate) {}
//
//       void ProcessBlock(std::size_t frames) noexcept
//       {
//           const float gain = inLevel.Read() * 0.2f;
//           if (inAudio.IsSilent(frames))
//           {
//               outAudio.WriteSilence(frames);
//               return;
//           }
//           const float* in = inAudio.Samples();
//           const std::size_t step = inAudio.ReadStep();
//           for (std::size_t i = 0; i < frames; ++i)
//           {
//               outAudio.samples[i] = in[i * step] * gain;
//           }
//           outAudio.MarkWritten();
//       }
//       void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
//   };

#include "duredod4/ports/audio_ports.h"
#include "duredod4/ports/cv_ports.h"
#include "duredod4/ports/diagnostics.h"
#include "duredod4/ports/io_kind.h"
#include "duredod4/ports/io_registration.h"
#include "duredod4/ports/io_registry.h"
#include "duredod4/ports/messages.h"
#include "duredod4/ports/midi_ports.h"
#include "duredod4/ports/module_base.h"
#include "duredod4/ports/port_arrays.h"
#include "duredod4/ports/port_groups.h"
