/*
 * Builds the comma-separated lines of the accounting export field by field in TLinhaSCI, whose
 * m_linha grows with every call and is read back by Fecha. It also supplies the helpers that turn
 * data-set columns into the text, numbers, integers and dates those lines need. Numbers pass
 * through NumeroTexto and dates through DataTexto, and GravaArquivo writes the finished lines to
 * disk in one step. The column readers give an empty or zero result for a null pointer or a Null
 * column, except the integer reader, which raises for a null pointer and for a Null column that is
 * not of an integer type.
 */
#include "linhasci.h"

#include "kxcp1252.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QSaveFile>

// Each repeat appends the same quoted field: vezes 3 with an empty value gives "","","", and vezes
// 0 or less adds nothing.
void TLinhaSCI::Texto(const QString& valor, int vezes)
{
    for (int i = 0; i < vezes; ++i) {
        m_linha += QLatin1Char('"');
        m_linha += valor;
        m_linha += QLatin1String("\",");
    }
}

void TLinhaSCI::Numero(const TKxDecimal& valor)
{
    m_linha += exportacaosci::NumeroTexto(valor);
    m_linha += QLatin1Char(',');
}

void TLinhaSCI::Inteiro(qint64 valor)
{
    m_linha += QString::number(valor);
    m_linha += QLatin1Char(',');
}

void TLinhaSCI::Data(const QDate& valor)
{
    // The date goes through Texto, so it is quoted like any text field and keeps its trailing
    // comma.
    Texto(exportacaosci::DataTexto(valor));
}

void TLinhaSCI::Fixo(const QString& valor, int vezes)
{
    for (int i = 0; i < vezes; ++i) {
        m_linha += valor;
        m_linha += QLatin1Char(',');
    }
}

void TLinhaSCI::Bloco(const QString& campos)
{
    m_linha += campos;
}

QString TLinhaSCI::Fecha() const
{
    // Works on a copy, so calling Fecha leaves m_linha as it was and a later field still follows
    // its comma; an empty line comes back empty.
    QString l = m_linha;
    if (!l.isEmpty())
        l[l.size() - 1] = QLatin1Char(' ');
    return l;
}

namespace exportacaosci {

const char* const kNenhumaNota = "Nenhuma Nota foi Localizada.\r\nClique em voltar e verifique os Parâmetros.";

QString NumeroTexto(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString();
}

namespace {

// A decimal's shortest text with the Brazilian comma.
QString DecimalCurto(const TKxDecimal& v)
{
    // Trailing zeros are trimmed only when there is a decimal point: "12.500" becomes "12.5" and
    // then "12,5", and "3.000" becomes "3".
    QString s = v.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Trimming "-0.000" leaves "-0", which is written as "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

}  // namespace

QString TextoDaColuna(const TKxField* campo)
{
    if (!campo || campo->IsNull())
        return QString();
    switch (campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(campo->AsLargeInt());
    case ftFloat:
        // A float goes through a ten-decimal value first, so DecimalCurto trims the digits it does
        // not need.
        return DecimalCurto(TKxDecimal::FromDouble(campo->AsFloat(), 10));
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return DecimalCurto(campo->AsBCD());
    case ftDate:
        return campo->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftTimeStamp:
        return campo->AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return campo->AsString();
    }
}

TKxDecimal NumeroDaColuna(const TKxField* campo)
{
    // A Null column gives zero with two decimals rather than raising.
    if (!campo || campo->IsNull())
        return TKxDecimal(0, 2);
    switch (campo->DataType()) {
    case ftFloat:
        return TKxDecimal::FromDouble(campo->AsFloat(), 10);
    case ftString:
    case ftMemo: {
        TKxDecimal d;
        // Text columns are parsed after trimming, but the message quotes the untrimmed text.
        if (!TKxDecimal::TryParse(campo->AsString().trimmed(), &d))
            throw EKxError(QStringLiteral("'%1' não é um valor numérico válido.").arg(campo->AsString()));
        return d;
    }
    default:
        return campo->AsBCD();
    }
}

qint64 InteiroDoTexto(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um número inteiro válido.").arg(texto));
    return v;
}

qint64 InteiroDaColuna(const TKxField* campo)
{
    // A missing column raises the same message an empty text would.
    if (!campo)
        throw EKxError(QStringLiteral("'' não é um número inteiro válido."));
    switch (campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return campo->AsLargeInt();
    default:
        // A Null column of any other type is read as empty text, which raises.
        return InteiroDoTexto(campo->IsNull() ? QString() : campo->AsString());
    }
}

QDate DataDaColuna(const TKxField* campo)
{
    // A Null date becomes an invalid QDate, which DataTexto writes as its fixed text.
    if (!campo || campo->IsNull())
        return QDate();
    if (campo->DataType() == ftTimeStamp)
        return campo->AsDateTime().date();
    return campo->AsDate();
}

QString DataTexto(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("18991230");
}

void GravaArquivo(const QString& caminho, const QStringList& linhas)
{
    // The whole file is encoded in memory before the path is checked or the file is opened.
    QByteArray dados;
    for (const QString& l : linhas) {
        dados += KxCp1252Encode(l);
        dados += "\r\n";
    }
    if (caminho.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o caminho do arquivo."));
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1.").arg(caminho));
    // A short write or a failed commit raises; QSaveFile then leaves any earlier file at the path
    // unchanged.
    if (arquivo.write(dados) != dados.size() || !arquivo.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1.").arg(caminho));
}

}  // namespace exportacaosci
