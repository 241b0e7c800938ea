// Every shipped text object file survives the compact forms: read, written in the binary and in the
// bit-packed form, read back into a fresh object and written as text, it gives its own bytes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GeneratedLibrary_helpers.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

using namespace sfgen_test;

namespace {

const std::string kData = PELMO_LIBRARY_DATA;

std::string ClassLine(const std::string& text)
{
    const size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

// Removes the working copy of the library folder once the folder has been left.
struct RemovedAtExit {
    std::string path;
    ~RemovedAtExit()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::unique_ptr<CObject> Fresh(const std::string& className)
{
    return std::unique_ptr<CObject>(GetClassRegistry().CreateObject(className.c_str(), 0, 0xFFFFFFFFu));
}

std::unique_ptr<CObject> FromText(const std::string& text)
{
    std::unique_ptr<CObject> object = Fresh(ClassLine(text));
    if (!object) return nullptr;
    CObjectFileStream stream;
    stream.Attach(text, CObjectFileStream::kRead, true);
    if (!object->ReadFromStream(stream) || stream.HasSkippedLines()) return nullptr;
    return object;
}

std::string Text(CObject& object)
{
    std::string text;
    object.RenderText(text, 0);
    return text;
}

// The object written in the binary form and read into a fresh one; empty with the reason on failure.
std::string ThroughBinary(CObject& object, const std::string& className, std::string& why)
{
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    const bool written = object.WriteBinary(out);
    out.Finish();
    if (!written) {
        why = "the binary write failed";
        return {};
    }
    std::unique_ptr<CObject> back = Fresh(className);
    CObjectFileStream in;
    in.Attach(out.GetBytes(), CObjectFileStream::kRead, true);
    if (!back->ReadBinary(in)) {
        why = "the binary read failed";
        return {};
    }
    if (in.BytesLeft() != 0) why = "the binary read left " + std::to_string(in.BytesLeft()) + " bytes";
    return Text(*back);
}

std::string ThroughBits(CObject& object, const std::string& className, std::string& why)
{
    CBitWriter writer;
    if (!object.WriteNet(writer, nullptr)) {
        why = "the bit-packed write failed";
        return {};
    }
    std::unique_ptr<CObject> back = Fresh(className);
    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    if (!back->ReadNet(reader)) {
        why = std::string("the bit-packed read failed: ") + reader.GetFailureText().c_str();
        return {};
    }
    if (reader.GetBitsLeft() >= 8) why = "the bit-packed read left " + std::to_string(reader.GetBitsLeft()) + " bits";
    return Text(*back);
}

TEST(GeneratedLibraryObjectForms, EveryTextObjectFileRoundTripsThroughBinaryAndBits)
{
    // Fonts name their faces by the faces the library finds in its folder.
    RemovedAtExit copy;
    LibraryFolder library;
    copy.path = library.path();
    ScanFontFiles();
    int checked = 0;
    for (const std::string& file : FilesBelow(kData)) {
        if (!IsTextObjectFile(file)) continue;
        const std::string text = ReadBytes(kData + "/" + file);
        std::unique_ptr<CObject> object = FromText(text);
        ASSERT_TRUE(object) << file << " does not read";
        ASSERT_EQ(Text(*object), text) << file << " is not canonical";
        const std::string className = ClassLine(text);
        std::string why;
        EXPECT_EQ(ThroughBinary(*object, className, why), text) << file << " through the binary form " << why;
        why.clear();
        EXPECT_EQ(ThroughBits(*object, className, why), text) << file << " through the bit-packed form " << why;
        ++checked;
    }
    EXPECT_GE(checked, 25);
}

}  // namespace
