#include "impressaonotafiscalhandle.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <algorithm>

#include "config.h"
#include "dmimpressaofiscalprint.h"
#include "impressaonotafiscaldao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "notahandle.h"
#include "notasaida.h"
#include "parcelafinanceira.h"
#include "kxsql.h"
#include "xmllayoutprinterhandle.h"

namespace ImpressaoNotaFiscalImpl {

struct TCfop {
    QVariant cfop;
    QVariant descricao;
};

// What one note's merge gathers from one data set for a later one; emptied
// after every print so that the next note starts clean.
struct TEstado {
    QVector<TCfop> extraCfops;
    QVector<QPair<QString, QString>> classificationLetters;  // letter, classification
    int noteKey = 0;
    bool feedFiscalPrint = false;
    TDMImpressaoFiscalPrint* fiscalPrintModule = nullptr;
};

TEstado& Estado()
{
    static TEstado estado;
    return estado;
}

using TLinha = QVector<QVariant>;

QVector<TLinha> LeLinhas(TKxClientDataSet* ds)
{
    QVector<TLinha> linhas;
    linhas.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TLinha linha(ds->FieldCount());
        for (int i = 0; i < ds->FieldCount(); ++i)
            linha[i] = ds->Fields(i)->Value();
        linhas.append(linha);
    }
    return linhas;
}

// Refills by field position: the data set keeps its own structure.
void Regrava(TKxClientDataSet* ds, const QVector<TLinha>& linhas)
{
    ds->EmptyDataSet();
    for (const TLinha& linha : linhas) {
        ds->Append();
        for (int i = 0; i < ds->FieldCount() && i < linha.size(); ++i)
            ds->Fields(i)->SetValue(linha.at(i));
        ds->Post();
    }
    ds->First();
}

QStringList Nomes(const QString& lista)
{
    // The same few lists come with every printed note: each is split once.
    static thread_local QHash<QString, QStringList> vistas;
    if (const auto it = vistas.constFind(lista); it != vistas.constEnd())
        return *it;
    QStringList nomes;
    for (const QString& n : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        nomes.append(n.trimmed().toUpper());
    if (vistas.size() < 64)
        vistas.insert(lista, nomes);
    return nomes;
}

bool Numerico(TFieldType tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

TKxDecimal Decimal(const QVariant& v)
{
    if (v.isNull())
        return TKxDecimal();
    if (v.canConvert<TKxDecimal>() && v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

QVariant Soma(TFieldType tipo, const QVariant& a, const QVariant& b)
{
    if (a.isNull() && b.isNull())
        return a;
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QVariant(a.toLongLong() + b.toLongLong());
    case ftFloat:
        return QVariant(a.toDouble() + b.toDouble());
    default:
        return QVariant::fromValue(Decimal(a) + Decimal(b));
    }
}

// The text of a value as a key part; the parts are kept apart by a separator
// no value holds, so that "AB" + "C" never meets "A" + "BC". A number of a
// decimal column goes as a mark and its units and scale in five fixed
// characters (the same number and places, the same part), not as its text:
// every item of every printed note makes a key.
QString ChaveDe(const TLinha& linha, const QVector<int>& campos, const QVector<bool>& decimais)
{
    QString chave;
    chave.reserve(campos.size() * 8);
    for (int k = 0; k < campos.size(); ++k) {
        const QVariant& v = linha.at(campos.at(k));
        if (!decimais.at(k)) {
            chave += v.toString();
        } else if (!v.isNull()) {
            const TKxDecimal d = Decimal(v);
            const quint64 units = quint64(d.Units());
            chave += QLatin1Char('D');
            for (int shift = 48; shift >= 0; shift -= 16)
                chave += QChar(char16_t((units >> shift) & 0xFFFF));
            chave += QChar(char16_t(d.Scale()));
        }
        chave += QChar(0x1F);
    }
    return chave;
}

int IndiceDe(const TKxClientDataSet* ds, const QString& nome)
{
    return ds->FieldByName(nome)->Index();
}

// Each row's `campo` becomes the description of its product's group; rows
// whose product has no group keep theirs.
void SetGroupDescriptions(const TKxClientDataSet* ds, QVector<TLinha>& linhas, const QString& campo)
{
    if (linhas.isEmpty())
        return;
    QString sql;
    TImpressaoNotaFiscalDAO::SqlGrupoProduto(sql);
    const int produto = IndiceDe(ds, QStringLiteral("produto"));
    const int destino = IndiceDe(ds, campo);
    QHash<QString, QVariant> grupos;
    for (TLinha& linha : linhas) {
        const QString chave = linha.at(produto).toString();
        auto it = grupos.find(chave);
        if (it == grupos.end()) {
            const QVector<kxsql::TRow> achados =
                kxsql::Select(GetDefaultConnection(), sql, {{QStringLiteral("PRODUTO"), chave}});
            it = grupos.insert(chave, achados.isEmpty() ? QVariant() : achados.first().value(0));
        }
        if (!it->isNull())
            linha[destino] = *it;
    }
}

// The rows whose print group is `grupo`. Items without a print group (or
// with one the print does not know) print as group 0, so that no item ever
// drops off a printed note.
QVector<TLinha> LinhasDoGrupo(const TKxClientDataSet* ds, const QVector<TLinha>& linhas, int grupo)
{
    const int campo = IndiceDe(ds, QStringLiteral("grupoImpressao"));
    QVector<TLinha> escolhidas;
    for (const TLinha& linha : linhas) {
        bool ok = false;
        int g = linha.at(campo).toInt(&ok);
        if (!ok || g < 0 || g > 3)
            g = 0;
        if (g == grupo)
            escolhidas.append(linha);
    }
    return escolhidas;
}

QVector<TLinha> ConsolidaLinhas(const TKxClientDataSet* ds, const QVector<TLinha>& linhas, const QString& keyFields,
                                const QString& notSummed);

const QString kTaxas = QStringLiteral("aliquota_icms,aliquota_ipi,aliquota_inss,aliquota_cofins,aliquota_pis,"
                                      "aliquota_csll,aliquota_reducao_icms");
// Rates and unit values are never added up when rows merge: two rows at 1,5%
// of income tax are still at 1,5%, and a unit price summed is no price.
const QString kNuncaSomados = QStringLiteral(",aliquota_ir,aliquota_iss,valor_unitario,vlr_unit_liq");

void ConsolidaItens(TKxDataSet* ds)
{
    if (ds->RecordCount() == 0)
        return;
    const QVector<TLinha> linhas = LeLinhas(ds);
    // "TipoProd" of the data set's last row decides how print group 3 merges.
    const QString tipoProd = linhas.last().at(IndiceDe(ds, QStringLiteral("TipoProd"))).toString().trimmed();

    QVector<TLinha> todas = ConsolidaLinhas(
        ds, LinhasDoGrupo(ds, linhas, 0),
        QStringLiteral("produto,descricao,aliquota_ir,") + kTaxas +
            QStringLiteral(",cfop,unidade_fisica,situacao_tributaria,classificacao_reduzido,valor_unitario"),
        QStringLiteral("PKItem,") + kTaxas + kNuncaSomados);

    todas += ConsolidaLinhas(ds, LinhasDoGrupo(ds, linhas, 1), QStringLiteral("produto,descricao"),
                             QStringLiteral("PKItem,") + kTaxas + kNuncaSomados);

    QVector<TLinha> g2 = LinhasDoGrupo(ds, linhas, 2);
    SetGroupDescriptions(ds, g2, QStringLiteral("descricao"));
    todas += ConsolidaLinhas(
        ds, g2,
        QStringLiteral("descricao,aliquota_ir,") + kTaxas +
            QStringLiteral(",cfop,unidade_fisica,situacao_tributaria,classificacao_reduzido,valor_unitario"),
        QStringLiteral("PKItem,") + kTaxas + kNuncaSomados);

    QVector<TLinha> g3 = LinhasDoGrupo(ds, linhas, 3);
    SetGroupDescriptions(ds, g3, QStringLiteral("impressao_desc"));
    if (tipoProd == QStringLiteral("P") || tipoProd == QStringLiteral("S")) {
        g3 = ConsolidaLinhas(ds, g3,
                             QStringLiteral("impressao_desc,aliquota_ir,") + kTaxas +
                                 QStringLiteral(",cfop,unidade_fisica,situacao_tributaria,classificacao_reduzido"),
                             QStringLiteral("PKItem,") + kTaxas + kNuncaSomados);
    }
    if (tipoProd == QStringLiteral("S")) {
        const int unitario = IndiceDe(ds, QStringLiteral("valor_unitario"));
        const int bruto = IndiceDe(ds, QStringLiteral("valor_total_Bruto"));
        const int quantidade = IndiceDe(ds, QStringLiteral("quantidade"));
        for (TLinha& linha : g3) {
            linha[unitario] = linha.at(bruto);
            linha[quantidade] = 1;
        }
    }
    todas += g3;
    // Most notes merge nothing: their rows then stay as they came.
    if (todas == linhas)
        ds->First();
    else
        Regrava(ds, todas);
}

QVector<TLinha> ConsolidaLinhas(const TKxClientDataSet* ds, const QVector<TLinha>& linhas, const QString& keyFields,
                                const QString& notSummed)
{
    if (linhas.isEmpty())
        return linhas;
    QVector<int> chave;
    QVector<bool> decimais;
    for (const QString& nome : Nomes(keyFields)) {
        chave.append(IndiceDe(ds, nome));
        const TFieldType tipo = ds->Fields(chave.last())->DataType();
        decimais.append(tipo == ftCurrency || tipo == ftBCD || tipo == ftFMTBcd);
    }
    const QStringList naoSomados = Nomes(notSummed);
    QVector<int> somados;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TKxField* f = ds->Fields(i);
        if (Numerico(f->DataType()) && !naoSomados.contains(f->FieldName().toUpper()))
            somados.append(i);
    }
    const int pkItem = IndiceDe(ds, QStringLiteral("PKItem"));

    QVector<TLinha> resultado;
    QHash<QString, int> porChave;
    for (const TLinha& linha : linhas) {
        const QString k = ChaveDe(linha, chave, decimais);
        const auto it = porChave.constFind(k);
        if (it == porChave.constEnd()) {
            porChave.insert(k, int(resultado.size()));
            resultado.append(linha);
            continue;
        }
        TLinha& destino = resultado[*it];
        // The merged row is the row of the smallest item key, carrying the sums.
        if (!linha.at(pkItem).isNull() && linha.at(pkItem).toLongLong() < destino.at(pkItem).toLongLong()) {
            TLinha base = linha;
            for (int i : somados)
                base[i] = destino.at(i);
            destino = base;
        }
        for (int i : somados)
            destino[i] = Soma(ds->Fields(i)->DataType(), destino.at(i), linha.at(i));
    }
    std::stable_sort(resultado.begin(), resultado.end(), [pkItem](const TLinha& a, const TLinha& b) {
        return a.at(pkItem).toLongLong() < b.at(pkItem).toLongLong();
    });
    return resultado;
}

void LetrasDeClassificacao(TKxDataSet* ds)
{
    const QString preImpressas =
        GetConfigGeral()->GetValue(QStringLiteral("ClassificacoesPreImpressasNota")).toString();
    TKxField* classificacao = ds->FieldByName(QStringLiteral("CLASSIFICACAO"));
    TKxField* codigo = ds->FieldByName(QStringLiteral("Codigo_Automatico"));
    if (!preImpressas.isEmpty()) {
        const QStringList lista = preImpressas.split(QLatin1Char(';'));
        ds->First();
        while (!ds->Eof()) {
            if (lista.contains(classificacao->AsString()))
                ds->Delete();
            else
                ds->Next();
        }
    }
    char16_t letra = u'A';
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        codigo->SetAsString(QString(QChar(letra++)));
        ds->Post();
        Estado().classificationLetters.append({codigo->AsString(), classificacao->AsString()});
    }
    ds->First();
}

void LetrasDosProdutos(TKxDataSet* ds)
{
    TKxField* classificacao = ds->FieldByName(QStringLiteral("Classificacao"));
    TKxField* codigo = ds->FieldByName(QStringLiteral("Codigo_Automatico"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        for (const auto& [letra, valor] : std::as_const(Estado().classificationLetters)) {
            if (valor == classificacao->AsString()) {
                ds->Edit();
                codigo->SetAsString(letra);
                ds->Post();
                break;
            }
        }
    }
    ds->First();
}

// Instalments of a note without stored titles, computed from its payment
// condition; an open note's fall due from today. Nothing is saved.
void Duplicatas(TKxDataSet* ds)
{
    TNotaSaida nota;
    nota.LoadByPk(Estado().noteKey);
    if (nota.IsEmpty() || nota.GetFieldAsDecimal(TNotaSaida::totalGeralFinanceiro) <= TKxDecimal())
        return;
    const int status = nota.GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
    // Only in the object, left in edit and dropped with it: an open note's
    // instalments fall due from today, and nothing of it is checked or saved.
    if (status == 1 || status == 9) {
        nota.DisableValidation();
        nota.SetFieldAsDateTime(TNotaSaida::dataEmissao, QDateTime::currentDateTime());
    }
    const std::unique_ptr<TParcelaFinanceiraList> parcelas = TNotaHandle::GeraParcelas(&nota);
    TKxField* emissao = ds->FieldByName(QStringLiteral("Emissao"));
    TKxField* valor = ds->FieldByName(QStringLiteral("Valor"));
    TKxField* numero = ds->FieldByName(QStringLiteral("Numero_Duplicata"));
    TKxField* vencimento = ds->FieldByName(QStringLiteral("Vencimento"));
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < parcelas->Count(); ++i) {
        const TParcelaFinanceira* p = parcelas->GetItem(i);
        ds->Append();
        emissao->SetValue(agora);
        valor->SetAsBCD(p->Valor);
        numero->SetAsString(p->Numero);
        vencimento->SetValue(p->Vencimento);
        ds->Post();
    }
    ds->SetIndexFields(QStringLiteral("Numero_Duplicata"));
    ds->First();
}

} // namespace ImpressaoNotaFiscalImpl

void TImpressaoNotaFiscalHandle::ConsolidateRows(TKxClientDataSet* ds, const QString& keyFields,
                                                 const QString& notSummed)
{
    using namespace ImpressaoNotaFiscalImpl;
    Regrava(ds, ConsolidaLinhas(ds, LeLinhas(ds), keyFields, notSummed));
}

void TImpressaoNotaFiscalHandle::PrepareNoteDataSet(const QString& name, TKxDataSet* dataSet)
{
    using namespace ImpressaoNotaFiscalImpl;
    const QString nome = name.toUpper();
    if (nome == QStringLiteral("CLASSIFICACAO_FISCAL") || name == QStringLiteral("classificação notas"))
        LetrasDeClassificacao(dataSet);
    if (nome.left(5) == QStringLiteral("ITENS"))
        ConsolidaItens(dataSet);
    // A note without additional operation codes appends nothing.
    if (nome == QStringLiteral("CFOPS ADICIONAIS") && !dataSet->IsEmpty()) {
        dataSet->First();
        Estado().extraCfops.append({dataSet->FieldByName(QStringLiteral("cfop"))->Value(),
                                    dataSet->FieldByName(QStringLiteral("cfop_descricao"))->Value()});
        dataSet->Delete();
    }
    if (nome == QStringLiteral("CFOPS DA NOTA") && dataSet->IsEmpty() && dataSet->FieldCount() >= 2) {
        for (const TCfop& c : std::as_const(Estado().extraCfops)) {
            dataSet->Append();
            dataSet->Fields(0)->SetValue(c.cfop);
            dataSet->Fields(1)->SetValue(c.descricao);
            dataSet->Post();
        }
        dataSet->First();
    }
    if (nome == QStringLiteral("DADOS DA NOTA")) {
        dataSet->First();
        Estado().noteKey = dataSet->FieldByName(QStringLiteral("pk_pedidoNota"))->AsInteger();
    }
    if (nome == QStringLiteral("DUPLICATAS") && dataSet->IsEmpty())
        Duplicatas(dataSet);
    if (nome == QStringLiteral("ITENS_PRODUTOS") || nome == QStringLiteral("PRODUTOS"))
        LetrasDosProdutos(dataSet);
    if (Estado().feedFiscalPrint && Estado().fiscalPrintModule)
        Estado().fiscalPrintModule->CarregaDados(dataSet, name);
}

void TImpressaoNotaFiscalHandle::SetFeedFiscalPrint(bool value)
{
    ImpressaoNotaFiscalImpl::Estado().feedFiscalPrint = value;
}

int TImpressaoNotaFiscalHandle::NoteKey()
{
    return ImpressaoNotaFiscalImpl::Estado().noteKey;
}

void TImpressaoNotaFiscalHandle::Imprime(TNota* nota, const QString& layout, const QString& printerName,
                                         const QString& printerKind, int printerIndex, bool toFile,
                                         bool feedFiscalPrint, TDMImpressaoFiscalPrint* fiscalPrintModule)
{
    using namespace ImpressaoNotaFiscalImpl;
    TEstado& estado = Estado();
    estado.extraCfops.clear();  // whatever a direct call of the hook left
    estado.classificationLetters.clear();
    estado.feedFiscalPrint = feedFiscalPrint;
    estado.fiscalPrintModule = fiscalPrintModule;
    const QVariantList params{nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota)};
    TLayoutPrinterSettings settings;
    settings.PrinterName = printerName;
    settings.PrinterKind = printerKind;
    settings.PrinterIndex = printerIndex;
    // The RPS module is the caller's and lives only as long as this print:
    // a later preparation of the same data sets must not feed a module gone.
    struct TLimpa {
        TEstado& e;
        ~TLimpa()
        {
            e.extraCfops.clear();
            e.classificationLetters.clear();
            e.feedFiscalPrint = false;
            e.fiscalPrintModule = nullptr;
        }
    } limpa{estado};
    TXMLLayoutPrinterHandle::Imprime(layout, params, &TImpressaoNotaFiscalHandle::PrepareNoteDataSet, settings,
                                     toFile);
}

void ImprimeAposEmissao(const QString& numero, const QString& falta, const std::function<void()>& imprime)
{
    const auto avisa = [&](const QString& causa) {
        Mensagem(QString::fromUtf8("A nota %1 foi emitida, mas %2:\r\n%3").arg(numero.trimmed(), falta, causa));
    };
    try {
        imprime();
    } catch (const EKxAbort&) {
    } catch (const EKxError& erro) {
        avisa(erro.Message());
    } catch (const std::exception& erro) {
        avisa(QString::fromUtf8(erro.what()));
    }
}
