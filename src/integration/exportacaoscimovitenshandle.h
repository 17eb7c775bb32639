#pragma once

#include "exportacaoscihandle.h"

// The items of the goods notes of a period ("Itens de Notas"), 75 fields a line.
class TExportacaoSciMovItensHandle final : public TExportacaoSCIHandle {
public:
    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);

protected:
    QString MontaLinha() override;
};
