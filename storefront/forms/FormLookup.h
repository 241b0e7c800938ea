// Where forms come from: the "GUI Forms" resource list and stand-alone form files.
#pragma once

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CResourceList.h"

class CForm;

// The list of the "guiform.txt" files under "Resources"; it owns its forms for the whole run.
CResourceList<CForm>& GetGuiFormsList();
// The list item of that name; a name not in the list gives the list's first form; null for an
// empty list.
CForm* FindListForm(const CRefString& name);
// "Kelvane/" + name + ".guiform.txt".
CRefString FormFilePath(const CRefString& name);
// Whether the file opens and its first non-blank line begins with "CForm".
bool IsFormFile(const char* path);
// Reads a form file into a new form; null when it is no form file or does not read.
CForm* ReadFormFile(const char* path);
// A copy of a form made through its canonical text; null when the copy does not read.
CForm* CopyForm(CForm* form);
// The list form of that name (as FindListForm finds it) loaded ahead of its first use, and a copy
// of it kept for the next copy asked of that very form; nothing when the form was loaded already
// (its first user made its own copy). True when this loaded it. The copy is dropped whenever the
// lists may free their forms (the library's start and shut-down), so the form it was made of is
// always the one asked for.
bool PrepareListFormCopy(const CRefString& name);
// The copy made ahead when it is of `form` (once), else one made now, as CopyForm makes it.
CForm* TakeListFormCopy(CForm* form);
void DropPreparedListFormCopy();
// Whether a copy made ahead waits (tests).
bool HasPreparedListFormCopy();
