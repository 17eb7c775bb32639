#pragma once

#include "grfrmpadraowizard.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGRCategorie;
class TGRFraDBTree;
class TGRFraParamEdit;
class TGRFraTreeCat;
class TGRMetaData;
class TGRQueryParamList;
class TKxConnection;
class TmanAutorizacaoDest;

// The name, group and master table of a category.
class TfraCatCad final : public QWidget {
    Q_OBJECT
public:
    explicit TfraCatCad(QWidget* parent = nullptr);

    QLineEdit* edDescrip = nullptr;
    // Group names, each with its key as data.
    QComboBox* cbGrp = nullptr;
    QComboBox* cbMaster = nullptr;

    QString GroupKey() const;
    void SetGroupKey(const QString& key);
    QString MasterTable() const;
    // The page's problems, in order; empty when it may be left.
    QStringList Problems() const;
    // Shows the problems together; true when there were none.
    bool Validate() const;
};

// "Tabelas usadas na categoria": the chains of tables the category's fields
// come through, from the master table.
class TGRFrmCatTables final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmCatTables(QWidget* parent = nullptr);
    QTreeWidget* Tree = nullptr;
    void SetCategorie(TGRCategorie* categorie);
};

// "Assistente de configuração de categorias": name and master table, the
// field tree dragged from the database, fixed parameters and the users and
// cells who may build on it. Finishing writes the category and its grants
// in one transaction.
class TGRFrmCatWizard final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TGRFrmCatWizard(QWidget* parent = nullptr);
    ~TGRFrmCatWizard() override;

    // Nil: the program's default connection.
    TKxConnection* Connection = nullptr;
    // For "EDITAR": the category's key and stored XML.
    QString CategoryKey;
    QString CategoryData;

    QWidget* tsName = nullptr;
    QWidget* tsTree = nullptr;
    QWidget* tsParams = nullptr;
    QWidget* tsRights = nullptr;
    QWidget* tsFinish = nullptr;
    TfraCatCad* fraCatCad = nullptr;
    TGRFraDBTree* fraDBTree = nullptr;
    TGRFraTreeCat* fraTreeCat = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnRenomear = nullptr;
    QPushButton* btnTabelas = nullptr;
    TGRFraParamEdit* fraParams = nullptr;
    TmanAutorizacaoDest* fraAut = nullptr;
    QLabel* lblFinish = nullptr;

    TGRCategorie* Categorie() const { return m_cat.get(); }
    // The meta data the category, its trees and parameters read (at
    // creation the generator data module's).
    void SetMetaData(TGRMetaData* meta);
    QString Mode() const { return m_mode; }
    // "ADICIONAR" or "EDITAR" (the key and XML given first).
    void SetMode(const QString& mode);
    // Opens the category's row (a new one when adding) and the groups.
    void OpenData();
    void LoadTrees(const QString& master, const QString& name, const QString& xml);
    // The problems of the page being left, in order (empty: it may be left).
    QStringList PageProblems(QWidget* page);
    static QStringList ParamProblems(TGRQueryParamList* params);
    // Writes the category and its grants; false (after the message) on error.
    bool Finish();
    // Goes to the page as the wizard's walk would, running its show.
    void ShowPage(QWidget* page);
    void RenameSelected(const QString& text);
    void DeleteSelected();
    void UpdateTreeButtons();

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void FormShow() override;

private:
    void ResolveNode(class TGRObjectTree*& node, const QString& sourceTree);

    std::unique_ptr<TGRCategorie> m_cat;
    TGRMetaData* m_meta = nullptr;
    QString m_mode = QStringLiteral("ADICIONAR");
    QString m_lastMaster;
    bool m_dataOpen = false;
    bool m_tablesFilled = false;
    bool m_rightsLoaded = false;
};
