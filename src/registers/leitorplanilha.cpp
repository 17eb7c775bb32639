#include "leitorplanilha.h"

#include "kxexception.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

#include <zlib.h>

namespace {

// --- a small zip reader: the parts of an .xlsx file

quint32 Le32(const QByteArray& dados, qint64 pos)
{
    if (pos < 0 || pos + 4 > dados.size())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 Le16(const QByteArray& dados, qint64 pos)
{
    if (pos < 0 || pos + 2 > dados.size())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    return quint16(p[0] | (p[1] << 8));
}

// Parts larger than this are not a structure sheet: refusing them keeps a
// crafted file from filling the memory.
constexpr qint64 kMaxParte = 64 * 1024 * 1024;

QByteArray Inflate(const QByteArray& comprimido, qint64 tamanho)
{
    if (tamanho < 0 || tamanho > kMaxParte)
        throw EKxError(QStringLiteral("-Arquivo de planilha grande demais."));
    QByteArray saida;
    saida.resize(int(tamanho));
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimido.constData()));
    z.avail_in = uInt(comprimido.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = inflate(&z, Z_FINISH);
    const qint64 escritos = qint64(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || escritos != tamanho)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    return saida;
}

// The files of a zip archive by name, read from its central directory.
QHash<QString, QByteArray> LeZip(const QByteArray& dados)
{
    qint64 fim = -1;
    for (qint64 pos = dados.size() - 22; pos >= 0 && pos >= dados.size() - 22 - 65535; --pos) {
        if (Le32(dados, pos) == 0x06054b50u) {
            fim = pos;
            break;
        }
    }
    if (fim < 0)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const int entradas = Le16(dados, fim + 10);
    qint64 pos = Le32(dados, fim + 16);
    QHash<QString, QByteArray> arquivos;
    for (int i = 0; i < entradas; ++i) {
        if (Le32(dados, pos) != 0x02014b50u)
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const int metodo = Le16(dados, pos + 10);
        const qint64 comprimido = Le32(dados, pos + 20);
        const qint64 tamanho = Le32(dados, pos + 24);
        const int nome = Le16(dados, pos + 28);
        const int extra = Le16(dados, pos + 30);
        const int comentario = Le16(dados, pos + 32);
        const qint64 local = Le32(dados, pos + 42);
        if (pos + 46 + nome > dados.size())
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const QString nomeArquivo = QString::fromUtf8(dados.mid(pos + 46, nome));
        pos += 46 + nome + extra + comentario;
        if (Le32(dados, local) != 0x04034b50u)
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const qint64 inicio = local + 30 + Le16(dados, local + 26) + Le16(dados, local + 28);
        if (inicio + comprimido > dados.size())
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const QByteArray bruto = dados.mid(inicio, comprimido);
        if (metodo == 0)
            arquivos.insert(nomeArquivo, bruto);
        else if (metodo == 8)
            arquivos.insert(nomeArquivo, Inflate(bruto, tamanho));
    }
    return arquivos;
}

// "AB12" -> 27 (0-based column 27).
int ColunaDaReferencia(const QString& referencia)
{
    int coluna = 0;
    for (const QChar c : referencia) {
        if (!c.isLetter())
            break;
        coluna = coluna * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return coluna - 1;
}

QStringList TextosCompartilhados(const QByteArray& xml)
{
    QStringList textos;
    QXmlStreamReader leitor(xml);
    QString atual;
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name() == QLatin1String("si")) {
            dentro = true;
            atual.clear();
        } else if (leitor.isStartElement() && leitor.name() == QLatin1String("t") && dentro) {
            atual += leitor.readElementText();
        } else if (leitor.isEndElement() && leitor.name() == QLatin1String("si")) {
            dentro = false;
            textos << atual;
        }
    }
    return textos;
}

QString PrimeiraPlanilha(const QHash<QString, QByteArray>& arquivos)
{
    QString id;
    QXmlStreamReader workbook(arquivos.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd() && id.isEmpty()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
    }
    QXmlStreamReader rels(arquivos.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd() && !id.isEmpty()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == id) {
            QString alvo = rels.attributes().value(QLatin1String("Target")).toString();
            alvo = alvo.startsWith(QLatin1Char('/')) ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
            if (arquivos.contains(alvo))
                return alvo;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QVector<QStringList> LeXlsx(const QByteArray& dados, QSet<qint64>* numericas, bool comLinhasVazias)
{
    const QHash<QString, QByteArray> arquivos = LeZip(dados);
    const QString planilha = PrimeiraPlanilha(arquivos);
    if (!arquivos.contains(planilha))
        throw EKxError(QStringLiteral("-A planilha não tem nenhuma folha."));
    const QStringList compartilhados = TextosCompartilhados(arquivos.value(QStringLiteral("xl/sharedStrings.xml")));
    QMap<int, QStringList> linhas;
    QMap<int, QSet<int>> colunasNumericas;
    QXmlStreamReader leitor(arquivos.value(planilha));
    int linha = -1;
    int proximaLinha = 0;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement())
            continue;
        if (leitor.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = leitor.attributes().value(QLatin1String("r")).toInt(&ok);
            linha = ok && r > 0 ? r - 1 : proximaLinha;
            proximaLinha = linha + 1;
            linhas[linha];
        } else if (leitor.name() == QLatin1String("c") && linha >= 0) {
            const QString tipo = leitor.attributes().value(QLatin1String("t")).toString();
            int coluna = ColunaDaReferencia(leitor.attributes().value(QLatin1String("r")).toString());
            QString valor;
            while (!(leitor.isEndElement() && leitor.name() == QLatin1String("c")) && !leitor.atEnd()) {
                leitor.readNext();
                if (leitor.isStartElement() && (leitor.name() == QLatin1String("v") || leitor.name() == QLatin1String("t")))
                    valor += leitor.readElementText();
            }
            if (tipo == QLatin1String("s")) {
                bool ok = false;
                const int indice = valor.toInt(&ok);
                valor = ok ? compartilhados.value(indice) : QString();
            }
            QStringList& celulas = linhas[linha];
            if (coluna < 0)
                coluna = int(celulas.size());
            if (coluna > 16383)
                continue;
            while (celulas.size() <= coluna)
                celulas << QString();
            celulas[coluna] = valor;
            if ((tipo.isEmpty() || tipo == QLatin1String("n")) && !valor.isEmpty())
                colunasNumericas[linha].insert(coluna);
        }
    }
    if (leitor.hasError())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    QVector<QStringList> resultado;
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
        // Rows the file leaves out are empty rows: each row keeps its number.
        while (comLinhasVazias && resultado.size() < it.key())
            resultado << QStringList();
        for (const int coluna : colunasNumericas.value(it.key()))
            numericas->insert((qint64(resultado.size()) << 16) | coluna);
        resultado << it.value();
    }
    return resultado;
}

QStringList LinhaCsv(const QString& linha, QChar separador)
{
    QStringList celulas;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else
                    aspas = false;
            } else
                atual += c;
        } else if (c == QLatin1Char('"'))
            aspas = true;
        else if (c == separador) {
            celulas << atual;
            atual.clear();
        } else
            atual += c;
    }
    celulas << atual;
    return celulas;
}

QVector<QStringList> LeCsv(const QByteArray& dados, bool comLinhasVazias)
{
    QString texto = QString::fromUtf8(dados);
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(dados);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QVector<QStringList> resultado;
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty()) {
            if (comLinhasVazias)
                resultado << QStringList();
            continue;
        }
        resultado << LinhaCsv(linha, linha.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','));
    }
    // The empty lines at the end are no rows.
    while (!resultado.isEmpty() && resultado.constLast().isEmpty())
        resultado.removeLast();
    return resultado;
}

}  // namespace

TLeitorPlanilha::TLeitorPlanilha(const QString& arquivo, bool comLinhasVazias)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + arquivo);
    if (file.size() > kMaxParte)
        throw EKxError(QStringLiteral("-Arquivo de planilha grande demais."));
    const QByteArray dados = file.readAll();
    const QString extensao = QFileInfo(arquivo).suffix().toLower();
    // The compound-document signature of the old binary workbooks.
    if (extensao == QLatin1String("xls") || dados.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        throw EKxError(QStringLiteral("-Planilhas no formato antigo .xls não são lidas: "
                                      "salve o arquivo como .xlsx e importe novamente."));
    if (extensao == QLatin1String("csv") || extensao == QLatin1String("txt"))
        m_linhas = LeCsv(dados, comLinhasVazias);
    else if (extensao == QLatin1String("xlsx") || dados.startsWith("PK\x03\x04"))
        m_linhas = LeXlsx(dados, &m_numericas, comLinhasVazias);
    else
        throw EKxError(QStringLiteral("-Formato de planilha não suportado: use .xlsx ou .csv."));
}

QString TLeitorPlanilha::Texto(int linha, int coluna) const
{
    if (linha < 1 || linha > m_linhas.size())
        return QString();
    return m_linhas.at(linha - 1).value(coluna - 1).trimmed();
}

bool TLeitorPlanilha::Numerica(int linha, int coluna) const
{
    return m_numericas.contains((qint64(linha - 1) << 16) | (coluna - 1));
}

void TLeitorPlanilha::Recusa(int linha, int coluna, const QString& oQue) const
{
    throw EKxError(QStringLiteral("-Linha %1, coluna %2 da planilha: \"%3\" não é %4.")
                       .arg(linha)
                       .arg(coluna)
                       .arg(Texto(linha, coluna), oQue));
}

TKxDecimal TLeitorPlanilha::Numero(int linha, int coluna) const
{
    const QString texto = Texto(linha, coluna);
    if (texto.isEmpty())
        return TKxDecimal();
    if (Numerica(linha, coluna)) {
        // Stored by the spreadsheet with a dot, or in scientific notation.
        TKxDecimal valor;
        if (!texto.contains(QLatin1Char('e'), Qt::CaseInsensitive) && !texto.contains(QLatin1Char(','))
            && TKxDecimal::TryParse(texto, &valor) && texto.count(QLatin1Char('.')) <= 1)
            return valor;
        bool ok = false;
        const double d = texto.toDouble(&ok);
        if (ok && std::isfinite(d))
            return TKxDecimal::FromDouble(d, 10);
        Recusa(linha, coluna, QStringLiteral("um número"));
    }
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto, &valor))
        Recusa(linha, coluna, QStringLiteral("um número"));
    return valor;
}

QDate TLeitorPlanilha::Data(int linha, int coluna) const
{
    const QString texto = Texto(linha, coluna);
    if (texto.isEmpty())
        return QDate();
    bool ok = false;
    const double serial = texto.toDouble(&ok);
    if (ok && Numerica(linha, coluna) && serial >= 1 && serial < 2958466)
        return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
    const QString dia = texto.section(QLatin1Char(' '), 0, 0);
    const QDate data = QDate::fromString(dia, QStringLiteral("d/M/yyyy"));
    if (!data.isValid())
        Recusa(linha, coluna, QStringLiteral("uma data (dd/mm/aaaa)"));
    return data;
}
