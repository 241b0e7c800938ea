// The library's data folder being authored: where each kind of file goes, and the first error.
#pragma once

#include <string>

namespace datagen {
class Canvas;
}

namespace sfgen {

class LibraryData {
public:
    LibraryData(std::string root, std::string dejavu) : root_(std::move(root)), dejavu_(std::move(dejavu)) {}

    const std::string& root() const { return root_; }
    const std::string& dejavu() const { return dejavu_; }
    // root + "/" + relative
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // An object text file under the library folder, canonical through the library.
    void object(const std::string& relative, const std::string& authored);
    // A frame-library picture: "Resources/<name>.tga" names the entry and holds the picture;
    // "Cache/Resources/<name>.Frame" is the sheet the library compiles it from.
    void frame(const std::string& name, const datagen::Canvas& picture, bool lossless = true, int x = 0, int y = 0);
    // A plain file copied or written as it is.
    void bytes(const std::string& relative, const std::string& contents);

    void fail(const std::string& why);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int frames() const { return frames_; }
    int objects() const { return objects_; }

private:
    std::string root_;
    std::string dejavu_;
    std::string error_;
    int frames_ = 0;
    int objects_ = 0;
};

// The parts of the data set, each in its own file.
void AuthorCatalogue(LibraryData& data);
void AuthorLooks(LibraryData& data);      // skins and fonts
void AuthorFrames(LibraryData& data);     // every frame-library picture
void AuthorLayoutForm(LibraryData& data);
void AuthorCursors(LibraryData& data);
void AuthorPacks(LibraryData& data);

}  // namespace sfgen
