#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;
class TFraQueryTree;

// "Consultas": the stored report models by group, added, changed and deleted
// by whoever holds the model rights. A catalogued report file is changed in
// the cataloguing wizard; a standard report only after the ADMIN login.
class TGRFrmQuery final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmQuery(QWidget* parent = nullptr);
    ~TGRFrmQuery() override;

    TFraQueryTree* Tree = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    void UpdateButtons();
    // "ADICIONAR" or "EDITAR" the selected report.
    void OpenWizard(const QString& mode);
    void DeleteSelected();

    // Deletes the report and its layouts in one transaction; an error leaves both.
    static void DeleteReport(const QString& key);
    // Whether the session logged in with the ADMIN login (standard reports).
    static bool AdminLogin();

    static const QString MsgPadraoEditar;
    static const QString MsgPadraoExcluir;

protected:
    void showEvent(QShowEvent* event) override;
};
