#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Assistente de Cadastro de Modelos de Etiqueta": the label models, with
// buttons to create, edit, delete, import and export them.
class TFrmModeloEtiquetaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmModeloEtiquetaNNF(QWidget* parent = nullptr);
    ~TFrmModeloEtiquetaNNF() override;

    void AtualizaLista();
    void btNovoClick();
    void btEditarClick();
    void btExcluirClick();
    void btImportarClick();
    void btExportarClick();
    TKxDataSet* Lista() const { return m_lista.get(); }

    // The questions the buttons ask; tests put scripted answers in their place.
    std::function<QString()> PerguntaNome;
    std::function<QString()> ArquivoImportar;
    std::function<QString(const QString& proposto)> ArquivoExportar;
    std::function<void(const QString& chave, const QString& modo)> Edita;

    QWidget* tsModelos;
    TKxDbGrid* grdModelos;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btImportar;
    QPushButton* btExportar;

protected:
    void FormCreate() override;

private:
    QString Atual(const char* campo) const;

    QString m_prefixo;
    std::unique_ptr<TKxDataSet> m_lista;
    TKxDataSource* m_ds;
};
