// source.cpp - checking the picture at the end of the executable before it
// is shown or copied.
#include "picture/source.h"

#include <array>
#include <string>

#include "platform/console.h"

namespace {

// The place printed in the runtime-error line of a bad picture block.
constexpr uint32_t kBadBlockPlace = 0x0006'0054;

}   // namespace

void CheckPictureBlock(DosFile& source, int64_t fileSize)
{
    std::array<uint8_t, kPictureHeaderBytes> header{};
    if (fileSize >= kPictureBlockBytes) {
        DosSeek(source, fileSize - kPictureBlockBytes);
        DosRead(source, header.data(), kPictureHeaderBytes);
    }
    const std::string fault = PictureBlockFault(PictureSourceName(), fileSize, header.data());
    if (!fault.empty()) {
        RuntimeErrorWithReason(100, kBadBlockPlace, fault + ".");
    }
}

void OpenPictureSourceFile(DosFile& file)
{
    const std::string name = PictureSourcePath();
    const int fd = OpenPictureSource();   // errno, where it fails, is the stop's
    DosOpenDescriptor(file, fd, name);
}
