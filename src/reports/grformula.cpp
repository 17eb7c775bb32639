/*
 * Turns a query's checked breaks into a chain of TGRBreak levels and fills it from DataSet.
 * Process builds the chain, resets it and runs it; Query and DataSet must be set before.
 */
#include "grformula.h"

#include "grquery.h"

TGRFormula::TGRFormula(TGRObject* boss)
    : TGRObject(boss)
{
}

TGRFormula::~TGRFormula() = default;

void TGRFormula::Process()
{
    BuildLevels();
    m_topLevel->Reset();
    m_topLevel->Run();
}

void TGRFormula::ActivateLevels()
{
    if (m_topLevel)
        m_topLevel->ActivateAll();
}

TGRBreak* TGRFormula::FindLevel(const TGRQueryBreak* queryBreak) const
{
    // When several breaks are checked, the final one has no level of its own, so looking it up
    // gives null.
    for (TGRBreak* level = m_topLevel.get(); level; level = level->Child()) {
        if (level->QueryBreak == queryBreak)
            return level;
    }
    return nullptr;
}

void TGRFormula::AddBreakColumns(TGRBreak* level, TGRQueryBreak* queryBreak)
{
    // AddUnique keeps a column shared by two breaks once in the level.
    for (int i = 0; i < queryBreak->BreakColumns()->Count(); ++i)
        level->KeyColumns()->AddUnique(queryBreak->BreakColumns()->GetItem(i));
    for (int i = 0; i < queryBreak->DataColumns()->Count(); ++i)
        level->DataColumns()->AddUnique(queryBreak->DataColumns()->GetItem(i));
}

void TGRFormula::BuildLevels()
{
    if (!m_topLevel)
        m_topLevel = std::make_unique<TGRBreak>(this);
    TGRBreak* top = m_topLevel.get();
    top->Activate(false);
    top->FreeChild();
    top->KeyColumns()->RemoveAll();
    top->DataColumns()->RemoveAll();
    top->QueryBreak = nullptr;
    top->Source = DataSet;
    top->OnProgress = OnProgress;
    TGRQueryBreakList* breaks = Query->Breaks();
    const int checked = breaks->CheckedCount();
    if (checked == 1) {
        // Only the final break: the top level holds its rows, one per record.
        top->QueryBreak = breaks->CheckedBreak(0);
        AddBreakColumns(top, top->QueryBreak);
        return;
    }
    TGRBreak* level = nullptr;
    // Example: three checked breaks B0, B1 and B2 give the top level for B0 and a child for B1;
    // B2's columns join the child, the deepest level. With none checked, the top level stays
    // empty.
    for (int i = 0; i < checked; ++i) {
        TGRQueryBreak* item = breaks->CheckedBreak(i);
        if (i < checked - 1) {
            level = i == 0 ? top : level->NewChildLevel();
            level->QueryBreak = item;
        }
        AddBreakColumns(level, item);
    }
}
