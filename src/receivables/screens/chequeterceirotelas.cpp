#include "chequeterceirotelas.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxrounding.h"

#include <QDateEdit>

#include <algorithm>

namespace chequeterceirotelas {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

QString Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.Rescaled(2).ToDouble());
}

TKxDecimal LeValor(const QString& texto)
{
    TKxDecimal valor(0, 2);
    QString limpo = texto.trimmed();
    limpo.remove(QLatin1Char('.'));
    if (!limpo.isEmpty() && !TKxDecimal::TryParse(limpo, &valor))
        throw EKxError(U("-Valor inválido: ") + texto);
    return valor;
}

namespace {

template <typename F>
void PorMarcado(TKxDbGrid* grade, TKxDataSet* dados, F&& f)
{
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    const QVector<TKxBookmark> marcados = grade->SelectedBookmarks();
    if (marcados.isEmpty())
        return;
    for (int linha = 0; linha < dados->RecordCount(); ++linha) {
        const TKxBookmark b = dados->BookmarkAt(linha);
        if (!std::binary_search(marcados.cbegin(), marcados.cend(), b))
            continue;
        const TKxBookmark atual = dados->GetBookmark();
        dados->GotoBookmark(b);
        f(dados);
        dados->GotoBookmark(atual);
    }
}

}  // namespace

QList<qint64> Marcados(TKxDbGrid* grade, TKxDataSet* dados, const QString& campo)
{
    QList<qint64> r;
    PorMarcado(grade, dados, [&](TKxDataSet* d) { r << d->FieldByName(campo)->AsLargeInt(); });
    return r;
}

TKxDecimal SomaMarcados(TKxDbGrid* grade, TKxDataSet* dados, const QString& campo)
{
    TKxDecimal r(0, 2);
    PorMarcado(grade, dados, [&](TKxDataSet* d) { r += d->FieldByName(campo)->AsBCD(); });
    return r;
}

void FormataValores(TKxDbGrid* grade, const QStringList& campos)
{
    grade->OnBeforeMask = [campos](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() && campos.contains(column.FieldName))
            text = Formata(field->AsBCD());
    };
}

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho, int precisao)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

TKxDataSet* NovoFiltro(QObject* dono, const QList<TKxFieldDef>& campos)
{
    auto* filtro = new TKxDataSet(dono);
    filtro->FieldDefs() = campos;
    filtro->CreateDataSet();
    filtro->Append();
    return filtro;
}

TKxDbGridColumn ColunaMarca()
{
    TKxDbGridColumn c;
    c.FieldName = QStringLiteral("Check");
    c.Title = QStringLiteral("Seleciona");
    c.Width = 60;
    return c;
}

QDateEdit* NovaData(QWidget* pai, const QString& nome)
{
    auto* e = new QDateEdit(pai);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

void Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

}  // namespace chequeterceirotelas
