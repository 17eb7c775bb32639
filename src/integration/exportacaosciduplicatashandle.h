#pragma once

#include "exportacaoscihandle.h"

// The instalments of the notes (mode "T") and the write-offs of the
// receivable instalments by value kind (mode "B"), one record shape of 32
// fields for the accounting package.
class TExportacaoSCIDuplicatasHandle final : public TExportacaoSCIHandle {
public:
    TExportacaoSCIDuplicatasHandle();
    ~TExportacaoSCIDuplicatasHandle() override;

    QString Modo = QStringLiteral("T");
    QString Serie;  // "" or "0": every series

    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);
    // The preference account of a write-off value kind; "0" when none.
    QString ContaPreferencia(const QString& tipo, const QString& tipoMovimento);

protected:
    QString MontaLinha() override;

private:
    void JuntaBaixas(const QDate& inicio, const QDate& fim);
    QHash<QString, QString> m_contas;
};
