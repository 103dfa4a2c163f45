#pragma once
// A screen that shows the wallet's balances (the shop screens). Money that arrives from outside the
// screen, such as free coins for a watched advert, tells every open one to read the balances again.
#include "platform/engine/Engine.h"

namespace farm {

class WalletView : public engine::Component {
public:
    virtual void UpdateCashCoins() = 0;
};

} // namespace farm
