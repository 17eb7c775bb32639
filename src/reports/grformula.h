#pragma once

#include "grbreak.h"
#include "grobject.h"

#include <memory>

class TGRQuery;
class TGRQueryBreak;
class TKxClientDataSet;

// Copies a query's result once into its chain of group levels: one level per
// checked break but the final one, whose columns go to the deepest level.
// When the final break is the only checked one, the top level stands for it.
class TGRFormula final : public TGRObject {
public:
    explicit TGRFormula(TGRObject* boss = nullptr);
    ~TGRFormula() override;

    TGRQuery* Query = nullptr;
    TKxClientDataSet* DataSet = nullptr;
    TGRBreakOnProgressEvent OnProgress;
    TGRBreak* TopLevel() const { return m_topLevel.get(); }

    void Process();
    void ActivateLevels();
    TGRBreak* FindLevel(const TGRQueryBreak* queryBreak) const;
    static void AddBreakColumns(TGRBreak* level, TGRQueryBreak* queryBreak);

private:
    void BuildLevels();
    std::unique_ptr<TGRBreak> m_topLevel;
};
