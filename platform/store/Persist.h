#pragma once
// The last step of a flush: on desktop the files are already durable (written, synced and
// renamed in place); in a browser the data folder lives in memory and is mirrored into
// IndexedDB, so each successful flush starts a copy of the folder there. The copy is one
// IndexedDB transaction: a page closed at any moment keeps the previous flush or this one.

namespace sky {

/// Makes the files of the last successful flush durable where that needs a further step.
void PersistFlushedFiles();

}  // namespace sky
