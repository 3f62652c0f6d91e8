#include "plantdb/sqlite/address_memo.h"

#include <sqlite3.h>

namespace plantdb {

namespace {
// Far above the address count of any plant; only a guard against unbounded growth.
constexpr std::size_t kMaxEntries = 1'000'000;
}  // namespace

AddressMemo::Stamp AddressMemo::stampOf(sqlite3* db) {
    // The pager's data version moves with commits of any connection, but only at commit time;
    // the connection's change counter covers its own uncommitted statements.
    Stamp stamp;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &stamp.dataVersion);
    stamp.totalChanges = sqlite3_total_changes64(db);
    return stamp;
}

void AddressMemo::dropIfStale(sqlite3* db) {
    const Stamp now = stampOf(db);
    // Outside a read transaction the pager has not yet looked for other connections' commits,
    // so its data version proves nothing. The report's per-row calls always run inside one.
    const bool reading = sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE;
    if (reading && now == stamp_ && size_ < kMaxEntries) return;
    entries_.clear();
    formats_.clear();
    size_ = 0;
    stamp_ = now;
}

const AddressMemo::Entry* AddressMemo::find(std::int64_t chamber,
                                            std::string_view description) const {
    const auto byChamber = entries_.find(chamber);
    if (byChamber == entries_.end()) return nullptr;
    const auto entry = byChamber->second.find(description);
    return entry == byChamber->second.end() ? nullptr : &entry->second;
}

const AddressMemo::Entry& AddressMemo::remember(std::int64_t chamber, std::string_view description,
                                                Entry entry) {
    ++size_;
    return entries_[chamber]
        .insert_or_assign(std::string(description), std::move(entry))
        .first->second;
}

const std::optional<std::string>* AddressMemo::format(std::int64_t chamber) const {
    const auto found = formats_.find(chamber);
    return found == formats_.end() ? nullptr : &found->second;
}

void AddressMemo::rememberFormat(std::int64_t chamber, std::optional<std::string> format) {
    formats_.insert_or_assign(chamber, std::move(format));
}

}  // namespace plantdb
