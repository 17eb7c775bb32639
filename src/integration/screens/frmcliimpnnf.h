#pragma once

#include "cliimphandle.h"
#include "frmimportacaolayout.h"

class QPushButton;

// "Importação de Clientes": clients and suppliers with their addresses and
// contacts; the finish page leads to the register's consistency report.
class TfrmCliImpNNF final : public TFrmImportacaoLayout {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCliImpNNF(QWidget* parent = nullptr);
    ~TfrmCliImpNNF() override;

    QPushButton* btnConferencia;
    TCliImpBufferHandle Buffer;

protected:
    void LeArquivo(const QString& arquivo, qint64 layout) override;
    QVector<QPair<QString, QString>> LinhasComErro() const override;
    TImportacaoContagem Importa(const QString& modo) override;
};
