#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "net/AccountClient.h"
#include "net/Session.h"

namespace talmire::app {

// The account calls, by AccountRequest::kind; any other kind runs nothing.
struct AccountRequestKind {
    enum Value : int {
        ListCharacters = 0,
        CreationOptions = 1,
        CreateCharacter = 2,
        SelectCharacter = 3,
        ReleaseCharacter = 4,
        DeleteCharacter = 5,
    };
};

struct AccountRequest {
    int kind = AccountRequestKind::ListCharacters;
    std::string characterId;  // select and delete
    nlohmann::json payload;   // create and delete
};

// One finished account request.
struct AccountDone {
    int kind = AccountRequestKind::ListCharacters;
    net::ApiReply reply;
    std::string cookie;  // the cookies after the request, as a Cookie header; a secret
};

// Account requests run in the background and polled once per frame. Main thread only.
class AccountService {
public:
    virtual ~AccountService() = default;
    // Starts the request unless one is pending; then the request is dropped.
    virtual void begin(AccountRequest request) = 0;
    // The finished request, once; empty while none is ready. Never blocks.
    virtual std::optional<AccountDone> poll() = 0;
    virtual bool busy() = 0;
    // The session the next request sends, its cookie renewed by every reply that set one.
    virtual const net::AccountSession& session() const = 0;
};

}  // namespace talmire::app
