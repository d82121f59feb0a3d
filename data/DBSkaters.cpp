// The operations of DB that look at the skaters of the scene.
#include <type_traits>

#include "data/DB.h"
#include "engine/log.h"
#include "engine/object.h"
#include "skater/Skater.h"
#if __has_include("skater/SkaterAI.h")
#include "skater/SkaterAI.h"
#define DB_HAVE_SKATER_AI 1
#endif

namespace {

// The user name of a bot identity held by value, pointer, shared pointer or optional.
template <class T>
const std::string* identityName(const T& b) {
  if constexpr (std::is_pointer_v<T>) {
    return b ? &b->UserName : nullptr;
  } else if constexpr (requires { b.get(); } || requires { b.has_value(); }) {
    return b ? &b->UserName : nullptr;
  } else {
    return &b.UserName;
  }
}

// The bot identity name a skater rides under, or nullptr.
const std::string* botNameOf(const Skater* s) {
  if (!s || !s->IsAi) return nullptr;
#ifdef DB_HAVE_SKATER_AI
  if constexpr (requires(SkaterAI & a) { a.botInfo; }) {
    if (s->skai) {
      const std::string* n = identityName(s->skai->botInfo);
      if (n && !n->empty()) return n;
    }
  }
#endif
  return s->UserName.empty() ? nullptr : &s->UserName;
}

}  // namespace

Skater* DB::GetSkater(const eng::GameObject* object) {
  if (!object) return nullptr;
  for (Skater* s : Skaters)
    if (s && s->gameObject() == object) return s;
  return nullptr;
}

BotInfo* DB::GetBot(const std::string& uname) {
  if (!uname.empty()) {
    for (auto& b : BotStock)
      if (b && b->UserName == uname) return b.get();
    return nullptr;
  }
  for (auto& b : BotStock) {
    if (!b) continue;
    bool used = false;
    for (const Skater* s : Skaters) {
      const std::string* n = botNameOf(s);
      if (n && *n == b->UserName) {
        used = true;
        break;
      }
    }
    if (!used) return b.get();
  }
  eng::Log::warning("Error : No BotInfo");
  return nullptr;
}

void DB::RemoveBots() {
  std::vector<Skater*> keep;
  keep.reserve(Skaters.size());
  for (Skater* s : Skaters) {
    if (s && s->IsAi) {
      if (s->gameObject()) eng::GameObject::destroy(s->gameObject());
    } else {
      keep.push_back(s);
    }
  }
  Skaters = std::move(keep);
}
