#pragma once

#include "grfrmpadrao.h"

class QListWidget;
class QPushButton;
class TGRFunctionSourceList;
class TGRMetaData;

// "Funções": the library of stored functions (GRFUNCTIONS). Functions are
// added, edited (a new name in the declaration saves a new function and keeps
// the old one) and deleted at once, each through the report metadata.
class TGRFrmFuncManager final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TGRFrmFuncManager(QWidget* parent = nullptr);

    QListWidget* List;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnFechar;

    // The library shown; the metadata that stores it (the program-wide one
    // unless given).
    void SetLibrary(TGRFunctionSourceList* library) { m_library = library; }
    void SetMetaData(TGRMetaData* meta) { m_meta = meta; }
    TGRMetaData* MetaData() const;

    void FillList();
    void UpdateButtons();
    // "ADICIONAR", "EDITAR" or "EXCLUIR"; the last two need a selected item.
    // Errors are raised.
    void DoAction(const QString& action);

protected:
    void FormShow() override;

private:
    void Act(const QString& action);

    TGRFunctionSourceList* m_library = nullptr;
    TGRMetaData* m_meta = nullptr;
};
