#pragma once
// A string-keyed cache that keeps at most `capacity` entries, dropping the least recently used
// first. `release` is called on an entry before it is dropped and may refuse (return false) to
// keep an entry that is still in use; such an entry stays until a later insertion. Not
// thread-safe: one owner (a connection) uses it.
//
//   LruCache<int> cache(2);
//   cache.insert("a", 1); cache.insert("b", 2); cache.find("a"); cache.insert("c", 3);  // drops
//   "b"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::db::oracle {

template <class Value>
class LruCache {
  public:
    using Release = std::function<bool(Value&)>;

    explicit LruCache(std::size_t capacity, Release release = {})
        : capacity_(capacity ? capacity : 1), release_(std::move(release)) {}
    ~LruCache() { clear(); }
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The entry, now the most recently used; nullptr when absent.
    Value* find(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Adds (or replaces) an entry, then drops old entries beyond the capacity.
    Value& insert(const std::string& key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            it->second->second = std::move(value);
            return it->second->second;
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(key, order_.begin());
        trim();
        return order_.front().second;
    }

    // Releases every entry (refusals are ignored: the owner is going away or starting over).
    void clear() {
        if (release_)
            for (auto& entry : order_) release_(entry.second);
        order_.clear();
        index_.clear();
    }

    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }

  private:
    void trim() {
        auto it = order_.end();
        while (order_.size() > capacity_ && it != order_.begin()) {
            --it;
            if (it == order_.begin()) break;  // never the entry just inserted
            if (release_ && !release_(it->second)) continue;
            index_.erase(it->first);
            it = order_.erase(it);
        }
    }

    std::size_t capacity_;
    Release release_;
    std::list<std::pair<std::string, Value>> order_;
    std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator>
        index_;
};

}  // namespace platform::db::oracle
