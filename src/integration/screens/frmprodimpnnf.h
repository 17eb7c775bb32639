#pragma once

#include "frmimportacaolayout.h"
#include "prodimphandle.h"

class QRadioButton;

// "Importação de Produtos": products or services from a layout file or a
// spreadsheet (.xlsx, .csv), with the group for rows that name none.
class TfrmProdImpNNF final : public TFrmImportacaoLayout {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdImpNNF(QWidget* parent = nullptr);
    ~TfrmProdImpNNF() override;

    TKxLocateCode* pk_grupoprod;
    QRadioButton* rdbProduto;
    QRadioButton* rdbServico;
    TKxDataSet* Grupo;
    TProdImpBufferHandle Buffer;
    // Where the log goes; tests point it elsewhere.
    QString ArquivoLog = TProdImpHandle::CaminhoLog();

protected:
    void FormCreate() override;
    bool ConfereEscolhas(const QString& arquivo) override;
    void LeArquivo(const QString& arquivo, qint64 layout) override;
    QVector<QPair<QString, QString>> LinhasComErro() const override;
    TImportacaoContagem Importa(const QString& modo) override;
    void MostraMensagem(const QString& texto) override;
    QStringList LegendasContagem() const override;
    QString MensagemComErros() const override;

private:
    qint64 GrupoEscolhido() const;
    TKxDataSource* m_dsGrupo;
};
