#pragma once

#include <memory>

class TGRXMLReader;

// Base of the processes that carry their parameters in a property tree
// (cheque printing, the workflow's periodic checks). Execute's answer is
// tested by the callers.
class TCustomProcess {
public:
    TCustomProcess();
    virtual ~TCustomProcess();
    TCustomProcess(const TCustomProcess&) = delete;
    TCustomProcess& operator=(const TCustomProcess&) = delete;

    // Active, creating missing parameters when they are sought.
    TGRXMLReader* Params() const { return m_params.get(); }

    virtual bool Execute() = 0;

private:
    std::unique_ptr<TGRXMLReader> m_params;
};
