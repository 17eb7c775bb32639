/*
 * Declares the client-contact import screen, a layout-import screen whose Buffer keeps the rows
 * read by LeArquivo until LinhasComErro lists them and Importa writes them.
 */
#pragma once

#include "clicontatoimphandle.h"
#include "frmimportacaolayout.h"

// "Importação de Contatos de Clientes": contact persons of existing clients.
class TfrmCliContatoImpNNF final : public TFrmImportacaoLayout {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCliContatoImpNNF(QWidget* parent = nullptr);
    ~TfrmCliContatoImpNNF() override;

    TCliContatoImpBufferHandle Buffer;

protected:
    void LeArquivo(const QString& arquivo, qint64 layout) override;
    QVector<QPair<QString, QString>> LinhasComErro() const override;
    TImportacaoContagem Importa(const QString& modo) override;
};
