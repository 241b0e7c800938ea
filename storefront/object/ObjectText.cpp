// Object text files: the writer, the save rule, the line reader and creation of objects from files.
#include <cstring>

#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObjectIdTable.h"
#include "storefront/object/CObjectPointerHolder.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/ObjectFatal.h"
#include "storefront/object/ObjectFileIo.h"

namespace {

// Stops at the first character that is not a space, tab, carriage return or line feed, and at the
// terminating zero at the latest.
const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// The text between leading and trailing blanks, tabs and line ends equals `what`.
bool TrimmedEquals(const char* p, const char* what) {
    // Example: "  }  \r" equals "}", but "}x" and "} }" do not.
    p = SkipBlanks(p);
    const size_t n = std::strlen(what);
    if (std::strncmp(p, what, n) != 0) return false;
    return *SkipBlanks(p + n) == 0;
}

// The text goes between the quotes as it is; quotes inside it are not escaped.
void QuoteInto(CRefString& out, const CRefString& text) {
    out += "\"";
    out += text;
    out += "\"";
}

// The class line, when there is one, must name the object's class or an ancestor; then "{".
bool ReadBlockStart(const CObject& object, CObjectFileStream& stream) {
    // A class line is looked up in the registry; an unknown name, or a class this object is not a
    // kind of, fails the read before any property is touched.
    CRefString line;
    if (!stream.ReadNonBlankLine(line)) return false;
    const char* p = SkipBlanks(line.c_str());
    if (std::strcmp(p, "{") == 0) return true;
    CClassInfo* named = GetClassRegistry().Find(p, nullptr);
    if (!named || !object.IsKindOf(named)) return false;
    return stream.ReadNonBlankLine(line) && std::strcmp(SkipBlanks(line.c_str()), "{") == 0;
}

// A linear scan through MatchesName, which lets a property claim entries whose name differs from
// its own.
const CProperty* FindPropertyMatching(const CClassInfo& info, const CRefString& name) {
    for (uint32_t i = 0; i < info.GetPropertyCount(); ++i)
        if (info.GetProperty(i)->MatchesName(name)) return info.GetProperty(i);
    return nullptr;
}

// The message names the class and the current file; without a hook FatalObjectError ends the
// process here.
void ReportUnexpectedBrace(const CClassInfo& info) {
    CRefString text("Found unexpected '{' while parsing class ");
    QuoteInto(text, CRefString(info.GetName()));
    text += " in file ";
    QuoteInto(text, GetCurrentObjectFile());
    text += ".  ReadCustomProperties was likely overridden without calling through to the base class for "
            "unhandled properties.";
    FatalObjectError("Fatal Error", text.c_str());
}

}  // namespace

// withHeader wraps the body in the class line, braces and one level of indent; without it only the
// body lines are written.
void CObject::WriteText(CObjectFileStream& stream, bool withHeader) {
    CClassInfo* info = GetClassInfo();
    if (withHeader) {
        stream.WriteLine(info->GetName());
        stream.WriteLine("{");
        stream.Indent();
    }
    // With ids on, the object is registered in the stream's id table and its identifier is written
    // as the first body line, and properties at their default are left out below; with ids off,
    // every savable named property is written.
    if (!stream.IdsOff()) {
        CObjectIdTable& ids = stream.GetIdTable();
        ids.BeginTextList();
        ids.AddSaved(this);
        CRefString line;
        line.Format("Object ID=0x%08X", ids.IdentifierOf(this));
        stream.WriteLine(line);
    }
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
        const CProperty* property = info->GetProperty(i);
        // Properties with an empty name are never written, in either mode.
        if (property->GetName().IsEmpty() || !property->ShouldSave(this)) continue;
        if (!stream.IdsOff() && property->IsDefault(this)) continue;
        property->WriteNamePrefix(this, stream);
        property->WriteValue(this, stream);
    }
    // Custom output comes after the declared properties and still inside the braces.
    WriteCustom(stream);
    if (withHeader) {
        stream.Outdent();
        stream.WriteLine("}");
    }
}

// Unlike WriteText, this form writes no object id and keeps properties at their default.
void CObject::WriteTagged(CObjectFileStream& stream) {
    CClassInfo* info = GetClassInfo();
    CRefString tag, open, close;
    MakeTagName(CRefString(info->GetName()), tag);
    MakeOpenTag(tag, open);
    MakeCloseTag(tag, close);
    stream.WriteLine(open);
    stream.Indent();
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
        const CProperty* property = info->GetProperty(i);
        if (property->GetName().IsEmpty() || !property->ShouldSave(this)) continue;
        property->WriteXml(this, stream);
    }
    WriteCustomXml(stream);
    stream.Outdent();
    stream.WriteLine(close);
}

// Renders into a memory stream with the header; a class that does not keep indentation renders
// without it.
void CObject::RenderText(std::string& out, uint32_t flags) {
    CObjectFileStream memory;
    memory.Attach(std::string(), flags | CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    if (!KeepsIndentation()) memory.SetIndentation(false);
    WriteText(memory, true);
    memory.Finish();
    out = memory.GetBytes();
}

bool CObject::SaveToFile(const char* path, uint32_t flags) {
    // The writability check comes first, so a read-only target is refused before any rendering;
    // kSkipWritableCheck bypasses it.
    if (!(flags & CObjectFileStream::kSkipWritableCheck) && !objectio::IsWritable(path, flags)) return false;
    std::string text;
    RenderText(text, flags);
    if (!(flags & CObjectFileStream::kDirectWrite)) {
        // A file whose canonical text has not changed is never opened for writing.
        std::string existing;
        // kDirectWrite skips this comparison and always rewrites the file.
        if (objectio::ReadWholeFile(path, flags, existing) && existing == text) return true;
    }
    return objectio::ReplaceFile(path, flags, text);
}

bool CObject::LoadFromFile(const char* path, uint32_t flags) {
    CObjectFileStream stream;
    // On a failed open the object is still reset to its defaults, so the caller never sees
    // half-old values.
    if (!stream.Open(path, flags | CObjectFileStream::kRead, true)) {
        ResetToDefaults();
        return false;
    }
    bool ok;
    {
        // The scope ends before Close, so fatal messages during the read quote this path and the
        // previous name is back afterwards.
        CCurrentObjectFileScope scope{CRefString(path)};
        ok = ReadFromStream(stream);
    }
    stream.Close();
    return ok;
}

bool CObject::ReadFromStream(CObjectFileStream& stream) {
    BeginRead();
    // Resetting first means any property absent from the file keeps its default; OnLoaded runs
    // only after a whole body was read, with a holder of a null pointer.
    ResetToDefaults();
    if (!ReadObjectBody(stream, false)) return false;
    CObject* none = nullptr;
    CNullObjectHolder holder(&none);
    OnLoaded(&holder);
    return true;
}

// With bodyOnly no block start is read, and the body ends at the first line that does not belong
// to it; that line is rewound so the caller reads it again.
bool CObject::ReadObjectBody(CObjectFileStream& stream, bool bodyOnly) {
    CClassInfo* info = GetClassInfo();
    CRefString line;
    if (!bodyOnly && !ReadBlockStart(*this, stream)) return false;
    bool tookProperty = false;
    const CProperty* first = nullptr;
    for (;;) {
        // The position before each line is kept so Seek can hand an unused line back.
        const uint32_t position = stream.Tell();
        if (!stream.ReadNonBlankLine(line)) return false;
        const char* p = SkipBlanks(line.c_str());
        // Separator lines that start with ten dashes are skipped.
        if (std::strncmp(p, "----------", 10) == 0) continue;
        if (*p == '}') {
            // In a full block the closing line must be exactly "}" after trimming; any other text
            // after it fails the read.
            if (!bodyOnly) return TrimmedEquals(p, "}");
            stream.Seek(position);
            return true;
        }
        if (*p == '{') {
            ReportUnexpectedBrace(*info);
            return false;
        }
        const char* eq = std::strchr(p, '=');
        if (!eq) {
            // Lines without '=' are counted as skipped, which later stops CreateObjectFromFile
            // from resaving the file.
            stream.NoteSkippedLine();
            continue;
        }
        CRefString name(p, static_cast<uint32_t>(eq - p));
        // The name is everything from the first non-blank up to the first '=', and the value
        // everything after it; neither is trimmed.
        const CRefString value(eq + 1, static_cast<uint32_t>(line.c_str() + line.Length() - (eq + 1)));
        // An "Object ID" entry is honoured only before any property has been read; later it is
        // looked up like any other name.
        if (!tookProperty && name.CompareNoCase("Object ID") == 0) {
            stream.GetIdTable().Register(ParseAutoBase(value.c_str()), this);
            continue;
        }
        CProperty* property = info->FindProperty(name, nullptr);
        // Old names are tried only when no current name matches.
        if (!property) property = info->FindPropertyByOldName(name);
        // In bodyOnly mode, meeting the first property again means the next inline object has
        // begun. Example: for "A=1", "B=2", "A=3" the body ends before "A=3", which is rewound.
        if (bodyOnly && property) {
            if (!first) {
                first = property;
            } else if (property == first) {
                stream.Seek(position);
                return true;
            }
        }
        if (property) {
            tookProperty = true;
            property->ReadEntry(this, name, value, &stream, static_cast<int32_t>(position));
            continue;
        }
        // Example: "CBase::Width" is retried as "Width"; from here on name holds the part after
        // "::", and a match is read through ValueFromText rather than ReadEntry.
        const int32_t scope = name.Find("::");
        if (scope >= 0) {
            CRefString rest;
            name.Mid(static_cast<uint32_t>(scope) + 2, rest);
            name = rest;
            if (CProperty* scoped = info->FindProperty(name, nullptr)) {
                tookProperty = true;
                scoped->ValueFromText(this, value, &stream);
                continue;
            }
        }
        // This entry hands its value to the id table instead of a property.
        if (name.CompareNoCase("Referenced Object List Location") == 0) {
            stream.GetIdTable().ReadTextList(value);
            continue;
        }
        // A property may own entries of another name (an object written inline without its header).
        if (const CProperty* owner = FindPropertyMatching(*info, name)) {
            tookProperty = true;
            owner->ReadEntry(this, name, value, &stream, static_cast<int32_t>(position));
            continue;
        }
        // In bodyOnly mode an unknown name ends the inline body and its line is returned to the
        // caller.
        if (bodyOnly) {
            stream.Seek(position);
            return true;
        }
        ReadCustomProperties(name, value, stream);
    }
}

void CObject::ReadCustomProperties(const CRefString& name, const CRefString& value, CObjectFileStream& stream) {
    CClassInfo* info = GetClassInfo();
    // For a tree property, a value other than empty or "0" is read into the object's dynamic slot,
    // which is created when missing, and the entry ends there; an empty or "0" value stores
    // nothing and falls through to the block skip.
    if (CProperty* tree = info->GetTreeProperties()->Find(name)) {
        if (value.HasText() && value.Compare("0") != 0) {
            if (void* slot = GetOrAddDynamicValue(tree)) tree->ValueFromTextAt(nullptr, slot, value, &stream);
            return;
        }
    } else if (!info->IsIgnoredPropertyName(name) && info->IsStrict()) {
        CRefString text("Found unknown property ");
        QuoteInto(text, name);
        text += " with a value of ";
        QuoteInto(text, value);
        text += " for class ";
        text += info->GetName();
        text += " while processing file ";
        QuoteInto(text, GetCurrentObjectFile());
        FatalObjectError("Fatal Error", text.c_str());
    } else if (!info->IsIgnoredPropertyName(name)) {
        stream.NoteSkippedLine();
    }
    // Skip a nested block that may belong to the line, with its class line when it has one.
    const uint32_t back = stream.Tell();
    // The next lines are peeked: an optional class line (starting with 'C' and without '=')
    // followed by "{" is a nested block of this entry and is skipped; anything else is rewound so
    // it is read normally.
    CRefString line;
    if (!stream.ReadNonBlankLine(line)) {
        stream.Seek(back);
        return;
    }
    const char* p = SkipBlanks(line.c_str());
    if (*p == 'C' && !std::strchr(p, '=')) {
        if (!stream.ReadNonBlankLine(line)) {
            stream.Seek(back);
            return;
        }
        p = SkipBlanks(line.c_str());
    }
    if (*p != '{') {
        stream.Seek(back);
        return;
    }
    // Depth counts only lines whose first non-blank is a brace; the end of the file stops the skip
    // at any depth.
    for (uint32_t depth = 1; depth && stream.ReadLine(line);) {
        p = SkipBlanks(line.c_str());
        if (*p == '{') ++depth;
        else if (*p == '}') --depth;
    }
}

CObject* CreateObjectFromFile(const char* path, uint32_t flags, bool resave, CObject** outObject,
                              const CClassInfo* requiredClass) {
    CObjectFileStream stream;
    if (!stream.Open(path, flags | CObjectFileStream::kRead | CObjectFileStream::kWholeFile, true)) return nullptr;
    CCurrentObjectFileScope scope{CRefString(path)};
    CRefString className;
    // The first non-blank line of the file names the class to create.
    stream.ReadNonBlankLine(className);
    if (requiredClass) {
        // A list of one record class never makes an object of another, whatever the file names.
        const CClassInfo* named = GetClassRegistry().Find(className.c_str(), nullptr);
        // A name the registry does not know passes this check and fails later in CreateObject
        // instead.
        if (named && !named->IsDerivedFrom(requiredClass)) return nullptr;
    }
    CObject* object = GetClassRegistry().CreateObject(className.c_str(), 0, 0xFFFFFFFFu);
    // outObject is set before the read, so it already points at the object during reading, and is
    // cleared again on failure.
    if (outObject) *outObject = object;
    if (!object) return nullptr;
    const bool ok = object->ReadFromStream(stream);
    // Checked before Close: a file with any skipped line is never resaved, so a rewrite cannot
    // drop text the reader did not understand.
    const bool understood = !stream.HasSkippedLines();
    stream.Close();
    // The resave goes through SaveToFile with flags 0, which writes only when the rendered text
    // differs from the file.
    if (ok && resave && understood) object->SaveToFile(path, 0);
    if (!ok) {
        // On a failed read the object is deleted and null is answered.
        delete object;
        if (outObject) *outObject = nullptr;
        return nullptr;
    }
    return object;
}
