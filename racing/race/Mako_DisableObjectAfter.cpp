/*
 * Each enabling schedules a call that deactivates the object, so showing it again starts a new
 * wait.
 */
#include "racing/race/Mako_DisableObjectAfter.h"

#include "platform/engine/GameObject.h"

namespace racing {

void Mako_DisableObjectAfter::OnEnable() { Invoke(&Mako_DisableObjectAfter::DisableObject, waitTime); }

void Mako_DisableObjectAfter::DisableObject() { gameObject()->SetActive(false); }

} // namespace racing
