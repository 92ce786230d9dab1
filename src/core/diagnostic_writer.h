#pragma once

namespace Voltarium
{

/** Keeps the process's diagnostic queue (DiagnosticQueue::Shared) written out to the error stream while at least
    one writer object lives; the engine holds one.

    The first writer routes the audio thread's lines (kx4::os::LogTextRealTime: the nd4 library's, the graph
    operations', the block processing's) into the queue and starts a thread that writes the queued lines out every
    20 ms. The last one stops the thread, writes what is left and gives those lines back to the error stream. Make
    and destroy writers off the audio thread, and destroy the last one only once no engine of the process processes
    any more. */
class DiagnosticWriter
{
public:
    DiagnosticWriter();
    ~DiagnosticWriter();

    DiagnosticWriter(const DiagnosticWriter&) = delete;
    DiagnosticWriter& operator=(const DiagnosticWriter&) = delete;
};

} // namespace Voltarium
