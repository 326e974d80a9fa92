// run.cpp - a run of the program on a test's host.
#include "tests/support/run.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

RunEnd RunOnPc(Host& host, const std::function<void()>& body)
{
    RunEnd end;
    PowerOn();
    // The host is in place before the console starts, and is taken out again below.
    SetHost(&host);
    ConsoleStart();
    testing::internal::CaptureStderr();
    try {
        body();
    } catch (const ProgramExit& exit) {
        end.exited = true;
        end.code = exit.code;
        end.message = exit.message;
        end.errorText = exit.errorText;
    }
    // Fetching the text also ends the capture, so this runs whether body returned or threw
    // ProgramExit.
    end.stderrText = testing::internal::GetCapturedStderr() + end.errorText;
    SetHost(nullptr);
    return end;
}
