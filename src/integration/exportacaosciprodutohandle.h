#pragma once

#include "exportacaoscihandle.h"

// The products registered in a period ("Cadastro de Produtos"), 40 fields a line.
class TExportacaoSCIProdutoHandle final : public TExportacaoSCIHandle {
public:
    // Writes only when a product was found; shows no box either way.
    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);
    // The package's inventory group of a product: "09" for a service, else by
    // the product's group (a group outside 1 to 11 as a product without one).
    static QString CodigoGrupoInventario(const QString& produtoServico, const QString& grupo);

protected:
    QString MontaLinha() override;
};
