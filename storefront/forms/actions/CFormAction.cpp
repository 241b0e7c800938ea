// The abstract action class's record.
#include "storefront/forms/actions/CFormAction.h"

OM_IMPLEMENT_ABSTRACT_CLASS(CFormAction, CObject, 1.0f, nullptr)
