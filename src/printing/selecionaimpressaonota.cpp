/*
 * Routes the note print dialog through a replaceable function and gives headless callers helpers
 * for its choices. The function is held in a function-local static that stays empty until
 * SetSelecionaImpressaoNotaHook installs one, and until then every selection throws. The
 * positional overload packs its arguments into TSelecaoImpressaoNota and copies the answers back
 * only when the user confirms.
 */
#include "selecionaimpressaonota.h"

#include <QStringList>

#include <algorithm>

#include "grobjectchildlist.h"
#include "kxexception.h"
#include "notaentrada.h"
#include "xmllayout.h"
#include "xmllayoutmanager.h"

namespace SelecionaImpressaoNotaImpl {

TSelecionaImpressaoNotaHook& Hook()
{
    // Built on first use, so it exists whenever the first installation or call happens, whatever
    // the order of static initialisation.
    static TSelecionaImpressaoNotaHook hook;
    return hook;
}

} // namespace SelecionaImpressaoNotaImpl

void SetSelecionaImpressaoNotaHook(const TSelecionaImpressaoNotaHook& hook)
{
    // Replaces any earlier hook; installing an empty function makes selections throw again.
    SelecionaImpressaoNotaImpl::Hook() = hook;
}

bool SelecionaImpressaoNota(TSelecaoImpressaoNota& selecao)
{
    const TSelecionaImpressaoNotaHook& hook = SelecionaImpressaoNotaImpl::Hook();
    if (!hook)
        throw EKxError(QStringLiteral("-A seleção de impressão de nota não está disponível nesta instalação."));
    return hook(selecao);
}

bool SelecionaImpressaoNota(const QString& nextNumber, QVariant& layout, QString& printerName,
                            QString& printerKind, int& printerIndex, QDate& issueDate,
                            const QDate& lastIssueDate, bool hideDate, bool checkDate, TBusiness* nota,
                            bool enablePrinter, const QString& groupName)
{
    TSelecaoImpressaoNota selecao;
    selecao.NextNumber = nextNumber;
    // The QVariant goes in holding the layout name and comes back holding the layout key.
    selecao.LayoutName = layout.toString();
    selecao.IssueDate = issueDate;
    selecao.LastIssueDate = lastIssueDate;
    selecao.HideDate = hideDate;
    selecao.CheckDate = checkDate;
    selecao.Nota = nota;
    selecao.EnablePrinter = enablePrinter;
    selecao.GroupName = groupName;
    // On cancel no out parameter is touched.
    if (!SelecionaImpressaoNota(selecao))
        return false;
    printerName = selecao.PrinterName;
    printerKind = selecao.PrinterKind;
    printerIndex = selecao.PrinterIndex;
    // When no layout key came back, the caller's value is left as it came in, which is still the
    // name.
    if (!selecao.LayoutKey.isEmpty())
        layout = selecao.LayoutKey;
    issueDate = selecao.IssueDate;
    return true;
}

const QStringList& TiposImpressoraNota()
{
    static const QStringList tipos{QStringLiteral("Padrão Epson"), QStringLiteral("Padrão HP Laser/DeskJet")};
    return tipos;
}

QList<TLayoutDoGrupo> LayoutsDoGrupo(const QString& groupName)
{
    QList<TLayoutDoGrupo> result;
    const std::unique_ptr<TGRObjectChildList> list = TXMLLayoutManager::GetLayoutList();
    for (int i = 0; i < list->Count(); ++i) {
        const auto* info = static_cast<const TLayoutInfo*>(list->GetItem(i));
        TXMLLayout layout;
        // A stored layout that no longer reads is left out of the choice.
        try {
            if (!TXMLLayoutManager::LoadLayout(info->LayoutKey, &layout))
                continue;
        } catch (const EKxError&) {
            continue;
        }
        // Only the first six characters are compared, with letter case counting. "NF SAIDA
        // (COMPLETO)" matches any group beginning "NF SAI", while a name shorter than six
        // characters matches only a group equal to it.
        if (layout.DataSetGroup.left(6) == groupName.left(6))
            result.append({info->LayoutKey, info->LayoutName});
    }
    // stable_sort keeps the manager's order for layouts with equal names; names compare by QString
    // ordering, so letter case counts.
    std::stable_sort(result.begin(), result.end(),
                     [](const TLayoutDoGrupo& a, const TLayoutDoGrupo& b) { return a.Name < b.Name; });
    return result;
}

QString RecusaDataEmissao(const TSelecaoImpressaoNota& selecao, const QDate& data)
{
    // There is no check when dates are not checked, when there is no document, or when it is an
    // incoming note. An invalid last date puts no limit on the date either.
    if (!selecao.CheckDate || !selecao.Nota || dynamic_cast<TNotaEntrada*>(selecao.Nota))
        return QString();
    if (selecao.LastIssueDate.isValid() && data < selecao.LastIssueDate)
        return QStringLiteral("Data de Emissão não permitida, já foi impresso uma nota desta série com data superior !");
    return QString();
}
