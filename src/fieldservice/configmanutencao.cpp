/*
 * Maps the names the equipment processes use for service defaults onto the CONFIGGERAL columns,
 * then reads those columns through the general configuration object. Valor and Ligado both go
 * through Coluna, so they always read the same column for a given name.
 */
#include "configmanutencao.h"

#include "config.h"

namespace configmanutencao {

struct TNome {
    const char* nome;
    const char* coluna;
};

constexpr TNome kNomes[] = {
    {"permitirFormulaFiscalServ", "PERMITIRFORMULAFISCALSERV"},
    {"lblFormulaFiscalServico", "FORMULAFISCALSERVICO"},
    {"CKBPermitirOperacaoNotaServico", "PERMITIROPERACAONOTASERV"},
    {"lblOperacaoNotaServico", "OPERACAONOTASERVICO"},
    {"PermitirProdutoSomadorNota", "PERMITIRPRODUTOSOMADORNOTA"},
    {"lblProdutoSomadorNota", "PRODUTOSOMADORNOTA"},
    {"PermitirFormulaFiscFatu", "PERMITIRFORMULAFISCFATU"},
    {"lblFormulaFiscalFaturamento", "FORMULAFISCALFATURAMENTO"},
    {"PermitirOperNotaFatu", "PERMITIROPERNOTAFATU"},
    {"lblOperacaoNotaFaturamento", "OPERACAONOTAFATURAMENTO"},
};

} // namespace configmanutencao

QString TConfigManutencao::Coluna(const QString& nome)
{
    // The match ignores case and scans the whole table: "permitirformulafiscalserv" finds
    // PERMITIRFORMULAFISCALSERV. A name with no entry falls through and is used unchanged as the
    // column name, so a column can also be read by its own name.
    for (const auto& n : configmanutencao::kNomes)
        if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(n.coluna);
    return nome;
}

QString TConfigManutencao::Valor(const QString& nome)
{
    return GetConfigGeral()->GetValue(Coluna(nome)).toString();
}

bool TConfigManutencao::Ligado(const QString& nome)
{
    return GetConfigGeral()->IsSet(Coluna(nome));
}
