#pragma once

#include <QDialog>

class TGRFraDBTree;
class TGRMetaData;
class TGRObjectChildList;

// "Selecionar campos": the columns of one table to tick; those already chosen
// show as such. OK hands the ticked columns over to the caller's list.
class TGRFrmSelTree final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmSelTree(QWidget* parent = nullptr);

    TGRFraDBTree* fraTree = nullptr;

    // The table's columns, every one unticked, the chosen ones marked.
    void Load(TGRMetaData* meta, const QString& table, TGRObjectChildList* chosen);
    // The ticked columns, handed over to the list.
    void TakeChecked(TGRObjectChildList* list);
};
