#pragma once

#include <memory>

class TDCMetaManager;
class THintManager;
class TMessage;

// The program-wide services of the run-time information: the wait box it owns,
// the hint manager and the dictionary manager it hands out.
class TSystem final {
public:
    TSystem();
    ~TSystem();

    // The program-wide hint manager, created on first use.
    THintManager* GetHintManager();
    // The wait box, created on first use and kept.
    TMessage* GetMessage();
    TDCMetaManager* GetMetaManager();

private:
    std::unique_ptr<TMessage> m_message;
};
