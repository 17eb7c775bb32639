#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TGRFraSel;
class TKxConnection;

// The writes of the group and category screens, each in one transaction on
// the connection (nil: the program's default one). An error rolls the whole
// write back and is raised again: the screens show it, nothing is half done.
namespace grgrupos {
// The group, its categories with their reports, and the screens' references to it.
void ExcluiGrupo(TKxConnection* connection, const QString& groupKey);
// The category and its reports.
void ExcluiCategoria(TKxConnection* connection, const QString& categoryKey);
// The groups a business screen (class name, upper case) offers: replaces its rows.
void GravaGruposDaTela(TKxConnection* connection, const QString& className, const QStringList& groupKeys);
// The groups a business screen offers now.
QStringList GruposDaTela(TKxConnection* connection, const QString& className);
} // namespace grgrupos

// "Editar...": one line of text (renaming a node of a tree).
class TGRFrmEdit final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmEdit(QWidget* parent = nullptr);
    QLineEdit* edCap = nullptr;
};

// "Grupo": the name of a report group.
class TFrmCadGRP final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCadGRP(QWidget* parent = nullptr);
    QLineEdit* edNome = nullptr;
    QPushButton* btnOK = nullptr;
    // OK with a name closes; an empty one is refused with its message.
    void btnOKClick();
};

// "Grupos de relatório": adds, renames and deletes report groups.
class TFrmGrp final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGrp(QWidget* parent = nullptr);
    ~TFrmGrp() override;

    TGRFraSel* fraSel = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    // Nil: the program's default connection.
    TKxConnection* Connection = nullptr;
    // The name dialog; tests put their own answer in (nil: the modal dialog).
    std::function<bool(TFrmCadGRP*)> ExecDialog;

    void Reload();
    void UpdateButtons();
    // Adds (true) or renames the selected group.
    void OpenEditor(bool adding);
    void btnDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Categorias": the categories the user may see; add and edit open the wizard.
class TGRFrmCat final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmCat(QWidget* parent = nullptr);
    ~TGRFrmCat() override;

    TGRFraSel* fraSel = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    TKxConnection* Connection = nullptr;

    void Reload();
    void UpdateButtons();
    void OpenWizard(bool adding);
    void btnDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<qint64> m_authorized;
};

// "Definir grupos de relatório": the report groups a business screen offers.
class TManConfigGruposRelat final : public QDialog {
    Q_OBJECT
public:
    explicit TManConfigGruposRelat(QWidget* parent = nullptr);
    ~TManConfigGruposRelat() override;

    TGRFraSel* fraSel = nullptr;
    QPushButton* btnOK = nullptr;
    TKxConnection* Connection = nullptr;

    // The screen's class name (kept in upper case) and its current groups.
    void SetFormClass(const QString& className);
    QString FormClass() const { return m_className; }
    QStringList& Selecionados() { return m_keys; }
    // Loads the groups with the chosen ones ticked.
    void Load();
    // Replaces the screen's groups; false (after the message) when it failed.
    bool btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_className;
    QStringList m_keys;
};
