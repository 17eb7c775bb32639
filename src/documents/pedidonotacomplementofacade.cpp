/*
 * Serves the complement register. It passes the list query through from the DAO and maps link
 * kinds to and from the combo and grid texts through one table read from kind 1. It also builds
 * the condition that limits the formula look-up when the note operation uses fiscal automation.
 * Kind numbers are table positions plus one, so reordering or inserting rows changes what each
 * stored tipoLink shows.
 */
#include "pedidonotacomplementofacade.h"

#include "pedidonotacomplementodao.h"

#include "opernota.h"

namespace pedidonotacomplementofacade {

// Item is the combo text; Grade is the grid text, or null where the grid shows the number instead.
struct TTipoLink {
    const char* Item;
    const char* Grade;
};

// By kind, from 1.
const TTipoLink kTipos[] = {
    {"Empresa / Saida", "Empresa Saida"},
    {"Cliente / Saida", "Cliente Saida"},
    {"Empresa / Entrada", "Empresa Entrada"},
    {"Cliente / Entrada", "Cliente Entrada"},
    {"Empresa / Serviço", "Empresa Servico"},
    {"Cliente / Serviço", "Cliente Servico"},
    {"Empresa / Remessa", "Empresa Remessa"},
    {"Cliente / Remessa", "Cliente Remessa"},
    {"Empresa / Saida / Produto", "Empresa Saida Produto"},
    {"Empresa / Saida / Serviço", "Empresa Saida Serviço"},
    {"Cliente / Saida / Produto", "Cliente Saida Produto"},
    {"Cliente / Saida / Serviço", "Cliente Saida Serviço"},
    {"Empresa / Tipo Contrato", nullptr},
    {"Empresa / Municipio Cliente", nullptr},
};
// The count is computed from the table, so the bounds in TextoGradeTipoLink follow it when rows
// are added.
constexpr int kQuantidade = int(sizeof(kTipos) / sizeof(kTipos[0]));

} // namespace pedidonotacomplementofacade

TSqlComando TPedidoNotaComplementoFacade::SqlPesquisa()
{
    return TPedidoNotaComplementoDAO::SqlListaComplementos();
}

QStringList TPedidoNotaComplementoFacade::ItensTipoLink()
{
    QStringList itens;
    for (const auto& tipo : pedidonotacomplementofacade::kTipos)
        itens << QString::fromUtf8(tipo.Item);
    return itens;
}

int TPedidoNotaComplementoFacade::TipoDoItem(const QString& item)
{
    // indexOf gives -1 for an unknown text, which +1 turns into 0; for example, "Cliente / Saida"
    // at index 1 gives kind 2. Outer blanks of the text are ignored.
    return int(ItensTipoLink().indexOf(item.trimmed())) + 1;
}

QString TPedidoNotaComplementoFacade::TextoGradeTipoLink(int tipo)
{
    using namespace pedidonotacomplementofacade;
    // Kinds 13 and 14 have no Grade and, like out-of-range kinds, fall through to the number, so
    // 14 shows "14".
    if (tipo >= 1 && tipo <= kQuantidade && kTipos[tipo - 1].Grade)
        return QString::fromUtf8(kTipos[tipo - 1].Grade);
    return QString::number(tipo);
}

QString TPedidoNotaComplementoFacade::CondicaoFormula(int operacao, bool pessoaFisica)
{
    if (operacao <= 0)
        return {};
    TOperNota oper;
    // A failed load, an empty row or any AutoFiscalPadrao other than "1" after trimming gives an
    // empty condition.
    if (!oper.LoadByPk(operacao) || oper.IsEmpty()
        || oper.GetFieldAsString(TOperNota::AutoFiscalPadrao).trimmed() != QLatin1String("1"))
        return {};
    // The key is the integer of the operation just read.
    return QStringLiteral("pk_macro in (Select %1 from autofiscalpadrao where fk_operNota = %2)")
        .arg(pessoaFisica ? QStringLiteral("fk_macroPf") : QStringLiteral("fk_macroPj"))
        .arg(operacao);
}
