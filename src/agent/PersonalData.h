#pragma once

#include "platform/AddressBook.h"
#include "platform/Calendars.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Where the person's calendars and contacts are read and written: the desktop's own store
// wherever the desktop keeps one (when it fails or does not answer, its calls say so), else the
// folders in the data folder (calendarios/, contatos/).
namespace nolvea::PersonalData {

QCoro::Task<std::shared_ptr<Calendars>> calendars();
QCoro::Task<std::shared_ptr<AddressBook>> addressBook();

} // namespace nolvea::PersonalData
