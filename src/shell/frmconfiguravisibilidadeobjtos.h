#pragma once

#include "formpadraogeral.h"

#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKxComboBox;

// "Configura a Visibilidade do Objetos.": which captioned controls of a screen
// a user sees. It lists the screen's captioned data-aware edits, combo boxes,
// check boxes and group boxes with a "Visível" check that shows or hides the
// control at once; on closing, the choice is kept for the user chosen in
// "Configuração Para:" in that user's own settings in the database, and the
// screen applies it whenever that user opens it, on any workstation.
//
// Opened on the screen itself (Abre), only by a user with the right to the
// activity "actConfiguraVisibilidade" (administrators always).
class TFrmConfiguraVisibilidadeObjtos final : public TFormPadraoGeral {
    Q_OBJECT
public:
    // A window of its own above the target, freed when it closes or with the target.
    explicit TFrmConfiguraVisibilidadeObjtos(QWidget* alvo);
    ~TFrmConfiguraVisibilidadeObjtos() override;

    static const QString Atividade;  // "actConfiguraVisibilidade"

    // The editor on the target, shown, for a user with the right; otherwise
    // the refusal is shown and nil answered.
    static TFrmConfiguraVisibilidadeObjtos* Abre(QWidget* alvo);
    // The logged user's choice for a screen, applied as it is first shown
    // (installed as the form base's hook).
    static void AplicaConfiguracaoUsuario(QWidget* form);

    QWidget* Alvo() const { return m_alvo; }
    // The control of a row of KxCheckList1.
    QWidget* Controle(int row) const;

    TKxComboBox* ComboBox1;
    QTabWidget* PageControl1;
    // The controls, "name - caption", with the "Visível" column.
    QTreeWidget* KxCheckList1;
    QLabel* lblAviso;
    QPushButton* BitBtn1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CarregaControles();
    void CarregaLogins();
    void ItemAlterado(QTreeWidgetItem* item, int column);
    void Salva();

    QPointer<QWidget> m_alvo;
    QList<QPointer<QWidget>> m_controles;
};
