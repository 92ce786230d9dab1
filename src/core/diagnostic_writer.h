#pragma once

namespace Voltarium
{

/** Keeps the process's diagnostic queue (DiagnosticQueue::Shared) written out to the error stream while at least
    one writer object lives; the engine holds one.

    The first writer starts a thread that writes the queued lines out every 20 ms and routes the nd4 library's
    lines and the real-time log lines (kx4::os::LogTextRealTime) into the queue, since both come from
    processing. The last one stops the thread, writes what is left and gives those lines back to the error
    stream. Make and destroy writers off the audio thread, and destroy the last one only once no engine of the process processes any more. */
class DiagnosticWriter
{
public:
    DiagnosticWriter();
    ~DiagnosticWriter();

    DiagnosticWriter(const DiagnosticWriter&) = delete;
    DiagnosticWriter& operator=(const DiagnosticWriter&) = delete;
};

} // namespace Voltarium
