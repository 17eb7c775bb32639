#pragma once

#include "exportacaoscihandle.h"

// The service notes of a period for the accounting package: the company's own
// (outgoing) and the services it bought (incoming), one line of 207 fields
// and the cost-centre block per note.
class TExportacaoSCIServicoHandle : public TExportacaoSCIHandle {
public:
    TExportacaoSCIServicoHandle() = default;
    void GeraArquivo(const QString& caminho, const QString& serie, const QDate& inicio, const QDate& fim);
    // The service code of the note's first item (empty without items).
    static QString CodigoServico(qint64 nota);
    // The service place of a note's formula: "D", "F", or a blank.
    static QString LocalPrestacao(const QString& valor);

protected:
    explicit TExportacaoSCIServicoHandle(int tipo) : m_tipo(tipo) {}
    QString MontaLinha() override;

private:
    int m_tipo = 1;  // 1 outgoing, 2 incoming
    QString m_cnpjEmpresa;
};

class TExportacaoSCIEntServicoHandle final : public TExportacaoSCIServicoHandle {
public:
    TExportacaoSCIEntServicoHandle() : TExportacaoSCIServicoHandle(2) {}
};
