#pragma once

#include "sqlcomando.h"

#include <QString>
#include <QStringList>

#include <functional>

// The statements of the product-group and lot-group screens. Every value
// is bound.
class TGrProdutoDAO final {
public:
    TGrProdutoDAO() = delete;

    // Every product group: "Código", "Descrição", SIGLA.
    static TSqlComando SqlGruposProduto();

    // The lot groups: Codigo, Data, Grupo, Descricao, GERENTE, Filtro5,
    // DescricaoFiltro. A user who is not an administrator sees only the lot
    // groups they manage (as the manager's seller) when the session company
    // shows only the seller's registrations; with RegistroPorEmpresa on,
    // only the session company's lot groups.
    static TSqlComando SqlGruposLote();
    static TSqlComando SqlGruposLote(bool restringeGerente, qint64 cooperador, bool porEmpresa, qint64 empresa);

    // The keys of other registrations with the same number in lot groups of
    // the product group grupoProd (the group of the lot group being edited,
    // so a registration not stored yet is checked too) or, when grupoProd is
    // 0, of the group of the stored registration chaveAtual.
    static TSqlComando SqlRegistroDuplicado(const QString& registro, qint64 chaveAtual, qint64 grupoProd = 0);

    // The registrations of the other lot groups of product group grupoProd
    // (every one but grupoLote, whose rows the screen holds in memory): those
    // with the number registro, and the numbers that start with a prefix.
    static TSqlComando SqlRegistroOutrosLotes(const QString& registro, qint64 grupoProd, qint64 grupoLote);
    static TSqlComando SqlRegistrosOutrosLotes(const QString& prefixo, qint64 grupoProd, qint64 grupoLote);
};

// The numbers of a serial sequence: prefix + each number from inicial to
// final, both included, none when inicial is not below final. existe tells
// whether a number is already taken; the first taken one stops the sequence
// and is answered in duplicado, the numbers before it are kept.
struct TSequenciaRegistros {
    QStringList Registros;
    QString Duplicado;

    static TSequenciaRegistros Gera(const QString& prefixo, qint64 inicial, qint64 final,
                                    const std::function<bool(const QString&)>& existe);
    // The description a generated registration takes.
    static QString Descricao(const QString& registro);
};
