#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class TGRFraSel;
class TGRMetaData;
class TGRModelFile;
class TKxClientDataSet;

// "Assistente de importação e exportação de modelos": report models with
// their categories, groups, layouts and variables written to a definition
// file, or a file's chosen models written into this database.
class TGRFrmIEWizard final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TGRFrmIEWizard(QWidget* parent = nullptr);
    ~TGRFrmIEWizard() override;

    QWidget* tsSelImpExp;
    QWidget* tsExp1;
    QWidget* tsExp2;
    QWidget* tsExp3;
    QWidget* tsExp4;
    QWidget* tsImp1;
    QWidget* tsImp2;
    QWidget* tsImp3;
    QWidget* tsImp4;
    QWidget* tsImp5;
    QWidget* tsEnd;
    QRadioButton* rbImportar;
    QRadioButton* rbExportar;
    TGRFraSel* SelMod;
    TGRFraSel* SelModImp;
    QLineEdit* edExpFile;
    QLineEdit* edImpFile;
    QLabel* lbStep[3];
    QLabel* lbImp1;
    QLabel* lbImp2;
    QPlainTextEdit* mmConfirm;
    QCheckBox* cbOverwrite;
    QProgressBar* pbImport;

    void Export();
    void Import();
    // The models, categories and groups to import, from the models chosen.
    void CollectImportSet();

    QStringList ExportKeys;
    QStringList FileModelKeys;
    QStringList ImportModels;
    QStringList ImportCategories;
    QStringList ImportGroups;

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    void DefinePaginas();
    void Passo(int step);

    std::unique_ptr<TGRModelFile> m_file;
    std::unique_ptr<TKxClientDataSet> m_dsModImp;
};
