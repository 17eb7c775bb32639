#pragma once

#include <QDialog>

class QPushButton;
class TFraQueryTree;

// "Selecionar uma consulta": one stored report the user is authorised to,
// chosen from the query tree; "&OK" only while a report is selected.
class TGRFrmQuerySel final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmQuerySel(QWidget* parent = nullptr);

    TFraQueryTree* Tree = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    void UpdateOk();

protected:
    void showEvent(QShowEvent* event) override;
};
