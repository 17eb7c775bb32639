#pragma once

#include <QObject>
#include <QStringList>

class TGRMetaData;

// The report generator's data module: the meta data handed to the
// accounting release, and the list of inconsistencies shown to the user.
class TDMGR final : public QObject {
    Q_OBJECT
public:
    explicit TDMGR(QObject* owner = nullptr);
    ~TDMGR() override;

    TGRMetaData* Meta;

    // Shows the entries in one message (an entry beginning with a blank
    // continues the one before) and empties the list; answers whether
    // there were any.
    static bool ShowInconsistencies(QStringList& lista);
};

// The program-wide instance, made on first use.
TDMGR* DMGR();
