/*
 * Builds the EFD ICMS/IPI text file of one company and period. GerarArquivo checks the period and
 * that the company has some note in it; ProcessaBlocos then writes blocks 0, B, C, D, E, G, H, K,
 * 1 and 9 in that order inside one database transaction, and GravaComSaldo stores the ICMS credit
 * carried out and writes the lines to disk. Every record goes into m_linhas through Adiciona or
 * AdicionaLinha, which also count lines per record type and per block; the x990, 9900, 9990 and
 * 9999 records are derived from those counts. Block 0 gathers the notes, participants, items,
 * units and operations that blocks C and H later use, so its steps must run first. Two placeholder
 * lines hold places whose text is only known later: the 0990 count, and the carriers first met
 * while writing C160. An optional assessment file supplies C4, E1/E2 and G1 lines, which are
 * copied in where the program has none of its own.
 */
#include "spedfiscalhandle.h"

#include "spedfiscaldao.h"
#include "spedfiscalleiaute.h"
#include "spedvalores.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

using spedvalores::Dec;
using spedvalores::Data;

// Turns a column value into field text. NULL gives an empty field, and a TKxDecimal goes through
// Curto, so 12.500 becomes "12,5". Any other value is written as QVariant's own text.
QString SpedTxt(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return TSpedFiscalHandle::Curto(v.value<TKxDecimal>());
    return v.toString();
}

// An invalid date leaves the field empty. A valid one is written as day, month and four-digit year
// with no separators.
QString SpedDataTexto(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString();
}

// Free text as a field holds it: the separator and line breaks would split the record.
QString SpedLivre(const QString& texto)
{
    // The CRLF pair is replaced first, so a Windows line break becomes one space rather than two.
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    t.replace(u'|', u' ');
    return t;
}

// Removes every occurrence of each character of caracteres. For example, an IE "12.345.678" with
// "." gives "12345678".
QString SpedSemCaracteres(QString texto, const QString& caracteres)
{
    for (QChar c : caracteres)
        texto.remove(c);
    return texto;
}

// A CFOP as the file takes it: four digits, whether stored as "5102" or "5.102".
QString SpedCfop(const QString& cfop)
{
    // Trims the text, drops the dots and keeps the first four characters. " 5.102 " gives "5102".
    QString c = cfop.trimmed();
    c.remove(u'.');
    return c.left(4);
}

// Short alias used by the record builders: a value whose digits are all zero, such as "0,00", is
// written as "0".
QString SpedVoz(const QString& v)
{
    return TSpedFiscalHandle::ValorOuZero(v);
}

// The divisor used when a percentage rate is applied: value × rate / 100.
const TKxDecimal kSpedCem(100, 0);

} // namespace

// This placeholder is appended straight to m_linhas after the 0150/0175 group, so it is never
// counted. GeraRegistroC990 puts the carriers' 0150 lines gathered in C160 in its place.
const QString TSpedFiscalHandle::MarcadorTransportadoras = QStringLiteral("_TRANSP_");
// AdicionaLinha counts this placeholder as a 0990 line, because characters 1 to 4 of "_0990_" read
// "0990". GeraBloco9 overwrites it with block 0's final count.
const QString TSpedFiscalHandle::Marcador0990 = QStringLiteral("_0990_");

// Finds a column index by name. A name missing from the statement's result throws EKxError, so a
// query without an expected column stops the generation instead of reading a wrong cell.
int TSpedFiscalHandle::TTabela::Coluna(const char* nome) const
{
    const auto it = Colunas.constFind(QString::fromLatin1(nome));
    if (it == Colunas.constEnd())
        throw EKxError(QStringLiteral("Coluna %1 ausente na consulta do SPED Fiscal.").arg(QLatin1String(nome)));
    return it.value();
}

TSpedFiscalHandle::TSpedFiscalHandle() = default;
TSpedFiscalHandle::~TSpedFiscalHandle() = default;

// ---------------------------------------------------------------- formats

QString TSpedFiscalHandle::ValorOuZero(const QString& valor)
{
    // Returns the text unchanged as soon as a nonzero digit appears. If the text has digits and
    // all of them are zero, as in "0,00" or "-0,000", the result is "0". Text with no digit at
    // all, including an empty string, is returned as it came.
    bool digito = false;
    for (QChar c : valor) {
        if (c.isDigit()) {
            digito = true;
            if (c != u'0')
                return valor;
        }
    }
    return digito ? QStringLiteral("0") : valor;
}

QString TSpedFiscalHandle::Escolhe(bool condicao, const QString& seVerdadeiro, const QString& seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

QString TSpedFiscalHandle::Curto(const TKxDecimal& valor)
{
    // Only a text with a decimal point loses trailing zeros, so an integer like "100" keeps its
    // zeros. Traces: "12.500" gives "12,5", "3.000" gives "3", and "-0.00" becomes "-0" and then
    // "0".
    QString t = valor.ToString();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(u'.', u',');
}

QString TSpedFiscalHandle::Fixo(const TKxDecimal& valor, int decimais)
{
    // The value is rescaled to decimais places. If the text still has no point, zeros are padded,
    // so 5 with 2 decimals ends as "5,00". The point is then turned into the comma the file uses.
    QString t = valor.Rescaled(decimais).ToString();
    if (decimais > 0 && !t.contains(u'.'))
        t += u'.' + QString(decimais, u'0');
    return t.replace(u'.', u',');
}

QString TSpedFiscalHandle::Arred2(const TKxDecimal& valor)
{
    // Rounds through RoundByMask with the mask "0,.00", then shortens the result as Curto does.
    return Curto(RoundByMask(QStringLiteral("0,.00"), valor));
}

QString TSpedFiscalHandle::CodigoVersao(const QDate& dataInicial)
{
    // An empty code means this program knows no layout for the period's year. GerarArquivo rejects
    // such periods on that basis.
    return TSpedFiscalLeiaute::CodigoVersao(dataInicial);
}

QDate TSpedFiscalHandle::DataInventarioDe(const QDate& dataFinal, bool primeiraEntrega)
{
    // Gives the last day of the month before the final date's month for a first delivery, else of
    // the month two before. A period ending in March gives the last day of February, or of
    // January.
    const QDate mes = dataFinal.addMonths(primeiraEntrega ? -1 : -2);
    return QDate(mes.year(), mes.month(), mes.daysInMonth());
}

QString TSpedFiscalHandle::NormalizaLinhaCopiada(const QString& linha)
{
    // A copied field such as "18,00" becomes "18", and "-0,00" becomes "0". "100,50", and fields
    // that are not plain numbers, stay as they are. The regex is compiled once and shared by all
    // calls.
    static const QRegularExpression numeroRedondo(QStringLiteral("^(-?\\d+),0+$"));
    QStringList campos = linha.split(u'|');
    for (QString& campo : campos) {
        const QRegularExpressionMatch m = numeroRedondo.match(campo);
        if (m.hasMatch())
            campo = m.captured(1) == QLatin1String("-0") ? QStringLiteral("0") : m.captured(1);
    }
    return campos.join(u'|');
}

// ---------------------------------------------------------------- plumbing

TSpedFiscalHandle::TTabela TSpedFiscalHandle::Le(const TSqlComando& comando) const
{
    // The AoConsultar hook, when set, sees each statement before it is read.
    if (AoConsultar)
        AoConsultar(comando);
    TTabela tabela;
    spedvalores::LeLinhas(comando, tabela.Colunas, tabela.Linhas);
    return tabela;
}

// The record type is characters 1 to 4 ("|C100|..." gives "C100"), and its first character names
// the block. These two counters feed every x990 and 9900 line.
void TSpedFiscalHandle::AdicionaLinha(const QString& linha)
{
    m_linhas.append(linha);
    const QString registro = linha.mid(1, 4);
    ++m_contadores[registro];
    ++m_totalBloco[registro.at(0)];
}

// Builds "|REG|f1|...|fn|" and sends it through AdicionaLinha so the counters stay in step with
// the text.
void TSpedFiscalHandle::Adiciona(const QString& registro, const QStringList& campos)
{
    // A record whose fields changed between the layouts keeps the fields of
    // the period's layout: the later ones are cut, missing ones are empty.
    qsizetype quantos = campos.size();
    // The stored layout count includes REG, hence the minus one. For example, a count of 5 gives
    // four slots after REG: extra fields are dropped and missing ones stay empty.
    const auto it = m_camposPeriodo.constFind(registro);
    if (it != m_camposPeriodo.constEnd())
        quantos = it.value() - 1;
    QString linha = u'|' + registro + u'|';
    for (qsizetype i = 0; i < quantos; ++i) {
        if (i < campos.size())
            linha += campos[i];
        linha += u'|';
    }
    AdicionaLinha(linha);
}

// Reads a note's column from its row of m_notas. nota.Linha must be an index into the table loaded
// by ClassificaNotas.
QVariant TSpedFiscalHandle::V(const TNota& nota, const char* coluna) const
{
    return m_notas.Linhas[nota.Linha][m_notas.Coluna(coluna)];
}

// Each note's items are read once and cached. ColetaDadosBloco0, C170 and C172 share the rows, and
// GeraRegistroC001 drops them once the note is written.
const TSpedFiscalHandle::TTabela& TSpedFiscalHandle::Itens(int pedidoNota)
{
    auto it = m_itens.find(pedidoNota);
    if (it == m_itens.end())
        it = m_itens.insert(pedidoNota, Le(TSpedFiscalDAO::GetSqlItens(pedidoNota)));
    return it.value();
}

const TSpedFiscalHandle::TTabela& TSpedFiscalHandle::Mensagens(int pedidoNota, const QString& registro)
{
    // The key joins the register and the note, such as "0450/123", so the "0450" and "0460"
    // messages of one note are cached separately. C110 reuses 0450's rows and C195 reuses 0460's.
    const QString chave = registro + u'/' + QString::number(pedidoNota);
    auto it = m_mensagens.find(chave);
    if (it == m_mensagens.end())
        it = m_mensagens.insert(chave, Le(TSpedFiscalDAO::GetSqlMensagens(pedidoNota, registro)));
    return it.value();
}

// ---------------------------------------------------------------- entry

TKxDecimal TSpedFiscalParametros::Valor(const QString& texto)
{
    // Parses a trimmed decimal text. A text that does not parse gives a default-constructed
    // TKxDecimal instead of failing.
    TKxDecimal d;
    return TKxDecimal::TryParse(texto.trimmed(), &d) ? d : TKxDecimal();
}

// Throws on an unusable period. Returns false with a message when the company has no note in it,
// and true once the file is written.
bool TSpedFiscalHandle::GerarArquivo(const TSpedFiscalParametros& parametros, QString& resultado)
{
    m_p = parametros;
    // Both dates must be valid and ordered; an equal start and end date is accepted.
    if (!m_p.DataInicial.isValid() || !m_p.DataFinal.isValid() || m_p.DataFinal < m_p.DataInicial)
        throw EKxError(QStringLiteral("-Informe um período válido: a data final não pode ser anterior à inicial. "
                                      "Nenhum arquivo gerado."));
    if (m_p.DataInicial.year() < TSpedFiscalLeiaute::PrimeiroAno)
        throw EKxError(QStringLiteral("-O SPED Fiscal deste programa atende os períodos a partir de janeiro de %1 "
                                      "(leiaute \"%2\"). Nenhum arquivo gerado.")
                           .arg(TSpedFiscalLeiaute::PrimeiroAno)
                           .arg(TSpedFiscalLeiaute::CodigoVersao(QDate(TSpedFiscalLeiaute::PrimeiroAno, 1, 1))));
    // A period that starts after today is refused, while one still running is accepted.
    if (m_p.DataInicial > QDate::currentDate())
        throw EKxError(QStringLiteral("-O período que começa em %1 ainda não começou: o SPED Fiscal é gerado para "
                                      "períodos já iniciados. Nenhum arquivo gerado.")
                           .arg(m_p.DataInicial.toString(QStringLiteral("dd/MM/yyyy"))));
    if (CodigoVersao(m_p.DataInicial).isEmpty())
        throw EKxError(QStringLiteral("-O leiaute do SPED Fiscal de %1 não é conhecido por este programa: o último "
                                      "é o \"%2\", de períodos de %3. Nenhum arquivo gerado.")
                           .arg(m_p.DataInicial.year())
                           .arg(TSpedFiscalLeiaute::CodigoVersao(QDate(TSpedFiscalLeiaute::UltimoAno, 1, 1)))
                           .arg(TSpedFiscalLeiaute::UltimoAno));
    // Only records with a field change between layouts (Campo > 0) get an entry, holding their
    // field count for the period's year. Adiciona writes every other record with all the fields it
    // is given.
    m_ano = m_p.DataInicial.year();
    m_camposPeriodo.clear();
    for (const TSpedFiscalLeiaute::TAlteracao& a : TSpedFiscalLeiaute::Alteracoes())
        if (a.Campo > 0) {
            const QString registro = QString::fromLatin1(a.Registro);
            m_camposPeriodo.insert(registro, TSpedFiscalLeiaute::Campos(registro, m_ano));
        }

    TKxWaitGuard espera(QStringLiteral("Buscando Informações de acordo com os Parâmetros informados..."));
    const TTabela existe = Le(TSpedFiscalDAO::GetSqlExisteNota(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    // The wait display is hidden before any message box, so the box is not covered.
    KxWaitHide();
    if (existe.Linhas.isEmpty()) {
        // No note in the period means no file: nothing is written and the database is left
        // untouched.
        Mensagem(QStringLiteral("Nenhum registro foi lozalizado.\r\nClique em voltar e verifique os Parâmetros."), 0);
        resultado = QStringLiteral("Nenhum arquivo gerado.");
        return false;
    }
    ProcessaBlocos();
    resultado = QStringLiteral("Arquivo gerado com sucesso.");
    return true;
}

void TSpedFiscalHandle::ProcessaBlocos()
{
    // Every collection and flag is reset, so a second generation on the same handle starts empty.
    // The m_feito flags in particular let C300 to C370 be written again.
    TKxWaitGuard espera(QStringLiteral("Aguarde... Processando dados!"));
    m_linhas.clear();
    m_linhasTransportadoras.clear();
    m_contadores.clear();
    m_totalBloco.clear();
    m_itens.clear();
    m_mensagens.clear();
    m_cfopExcluido.clear();
    m_inventario.clear();
    m_estoquePositivo = false;
    m_feitoC300 = m_feitoC320 = m_feitoC321 = m_feitoC350 = m_feitoC370 = false;
    // The inventory date is fixed before block 0, because CalculaInventario runs inside
    // GeraRegistro0150.
    m_dataInventario = DataInventarioDe(m_p.DataFinal, m_p.PrimeiraEntrega);

    // Every statement of the generation reads one consistent picture.
    GetDefaultConnection()->RunInTransaction(
        [&](TFbTransaction&) {
            // The assessment file is read before any record. An E100 mismatch therefore aborts
            // before anything is built, and its copied lines are ready for C990, block E and block
            // G.
            CarregaArquivoFiscal();
            GeraRegistro0000();
            AdicionaLinha(QStringLiteral("|0001|0|"));
            GeraRegistro0005();
            GeraRegistro0015();
            // GeraRegistro0150 loads the notes, participants, items, units and operations, so it
            // must come before 0190, 0200, 0400, 0450, 0460 and block C.
            GeraRegistro0100();
            GeraRegistro0150();
            GeraRegistro0190();
            GeraRegistro0200();
            GeraRegistro0220();
            GeraRegistro0400();
            GeraRegistro0450();
            GeraRegistro0460();
            // The 0990 line is only a placeholder here. The carriers found in C160 still add to
            // block 0 later.
            GeraRegistro0990();
            GeraBlocoB();
            GeraRegistroC001();
            GeraBlocoC400();
            GeraRegistroC990();
            GeraBlocoD();
            // Block E sums ICMS from the C190, C320, C490 and D190 lines already in m_linhas, so
            // blocks C and D must come first.
            GeraBlocoE();
            GeraBlocoG();
            GeraBlocoH();
            GeraBlocosK1();
            // Block 9 counts every record type written, so it runs last.
            GeraBloco9();
        },
        true);
    // The credit balance and the file are written after the transaction, from the finished
    // m_linhas.
    GravaComSaldo();
}

// ---------------------------------------------------------------- assessment file

void TSpedFiscalHandle::CarregaArquivoFiscal()
{
    m_copiaC.clear();
    m_copiaE.clear();
    m_copiaG.clear();
    // The flag and the copies are cleared first, so a run without an assessment file copies
    // nothing left over from an earlier run.
    m_arquivoFiscalCarregado = false;
    if (m_p.ArquivoFiscal.trimmed().isEmpty())
        return;
    QFile f(m_p.ArquivoFiscal);
    if (!f.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível ler o arquivo fiscal %1: %2").arg(m_p.ArquivoFiscal,
                                                                                           f.errorString()));
    // The file is read as CP1252 and split on LF, the same encoding Grava writes.
    QStringList linhas = KxCp1252Decode(f.readAll()).split(u'\n');
    // A final line break leaves an empty last piece, which is dropped. Each line's CR is then
    // chopped, so CRLF and LF files read the same.
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    m_arquivoFiscalCarregado = true;

    // The E100 line this period would produce, with start and end as ddMMyyyy. A copied E100 must
    // match it character for character.
    const QString linhaE100 = QStringLiteral("|E100|") + SpedDataTexto(m_p.DataInicial) + u'|' + SpedDataTexto(m_p.DataFinal) + u'|';
    // The closing line of the file is never examined.
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        const QString& l = linhas[i];
        const QString registro = l.mid(1, 4);
        // An E100 for another period shows the file's line and the expected one, then throws
        // EKxAbort, so no file is generated.
        if (registro == QLatin1String("E100") && l != linhaE100) {
            KxWaitHide();
            CaixaMensagem(QStringLiteral("Dados inconsistentes no Registro E100!\n\r\n\rFISCAL DOS: ") + l +
                              QStringLiteral("\n\r\n\rSPED KOVA: ") + linhaE100,
                          QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
            throw EKxAbort();
        }
        // Only three groups are kept: C4 (fiscal printers), E1 and E2 (assessments), and G1. Every
        // other line is ignored.
        const QString grupo = registro.left(2);
        if (grupo == QLatin1String("C4"))
            m_copiaC << NormalizaLinhaCopiada(l);
        else if (grupo == QLatin1String("E1") || grupo == QLatin1String("E2"))
            m_copiaE << NormalizaLinhaCopiada(l);
        else if (grupo == QLatin1String("G1"))
            m_copiaG << NormalizaLinhaCopiada(l);
    }
}

// ---------------------------------------------------------------- block 0

void TSpedFiscalHandle::GeraRegistro0000()
{
    KxWaitShow(QStringLiteral("Registro [0000] Abertura do Arquivo"));
    // The company row supplies 0000, 0005, 0015, 0100, the profile for the consumer-note records,
    // and the state for E116.
    m_empresa = Le(TSpedFiscalDAO::GetSqlEmpresa(m_p.Empresa));
    if (m_empresa.Linhas.isEmpty())
        throw EKxError(QStringLiteral("-Empresa %1 sem cadastro completo (município) para o SPED Fiscal.").arg(m_p.Empresa));
    const auto e = [&](const char* c) { return SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna(c)]); };
    // Activity codes 1 and 3 give "0", and 2 and 4 give "1". Any other code leaves IND_ATIV empty.
    const QString atividade = e("FK_ATIVIDADEEMPRESA").trimmed();
    QString indAtiv;
    if (atividade == QLatin1String("1") || atividade == QLatin1String("3"))
        indAtiv = QStringLiteral("0");
    else if (atividade == QLatin1String("2") || atividade == QLatin1String("4"))
        indAtiv = QStringLiteral("1");
    // The IE keeps no dots and the IBGE code no hyphen. The company name goes through SpedLivre so
    // a bar or line break cannot split the record.
    Adiciona(QStringLiteral("0000"),
             {CodigoVersao(m_p.DataInicial), QString::number(m_p.Finalidade), SpedDataTexto(m_p.DataInicial), SpedDataTexto(m_p.DataFinal),
              SpedLivre(e("NOMEEMPRESA")), e("CNPJ"), QString(), e("FK_UF"), SpedSemCaracteres(e("IE"), QStringLiteral(".")),
              SpedSemCaracteres(e("CODIBGE"), QStringLiteral("-")), e("CCM"), QString(), e("PERFILSPED"), indAtiv});
}

void TSpedFiscalHandle::GeraRegistro0005()
{
    KxWaitShow(QStringLiteral("Registro [0005] Dados Complementares"));
    const auto e = [&](const char* c) { return SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna(c)]); };
    // Phone and fax keep only their last ten characters. For example, "(11) 3333-4444" keeps
    // "3333-4444" with one leading space.
    Adiciona(QStringLiteral("0005"), {SpedLivre(e("NOMEREDUZIDO")), e("CEP"), SpedLivre(e("ENDERECO")), SpedLivre(e("NUMERO")),
                                      SpedLivre(e("COMPLEMENTO")), SpedLivre(e("BAIRRO")), e("TELEFONE").right(10),
                                      e("FAX").right(10), QString()});
}

void TSpedFiscalHandle::GeraRegistro0015()
{
    KxWaitShow(QStringLiteral("Registro [0015] Contribuinte Substituto"));
    const auto e = [&](const char* c) { return SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna(c)]); };
    // Reuses the company's own state and IE, without dots.
    Adiciona(QStringLiteral("0015"), {e("FK_UF"), SpedSemCaracteres(e("IE"), QStringLiteral("."))});
}

void TSpedFiscalHandle::GeraRegistro0100()
{
    KxWaitShow(QStringLiteral("Registro [0100] Dados Contabilista"));
    const auto e = [&](const char* c) { return SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna(c)]); };
    // Eight empty fields sit between the CRC and the e-mail. The municipality code at the end
    // loses its hyphen, as in 0000.
    QStringList campos{SpedLivre(e("CONTADOR")), e("CPFCONTADOR"), e("CRCCONTADOR")};
    for (int i = 0; i < 8; ++i)
        campos << QString();
    campos << SpedLivre(e("EMAILCONTADOR")) << SpedSemCaracteres(e("CODIBGE"), QStringLiteral("-"));
    Adiciona(QStringLiteral("0100"), campos);
}

// Each later test overrides the earlier ones. A voided number gives "05", a denial text gives
// "04", a complement gives "06", and status 4 on an exit or 5 on an entry gives "02" over all of
// them.
QString TSpedFiscalHandle::SituacaoNota(const TNota& nota) const
{
    QString situacao = QStringLiteral("00");
    if (nota.Modelo == QLatin1String("55")) {
        bool ok = false;
        const qint64 numero = SpedTxt(V(nota, "NUMEROPN")).trimmed().toLongLong(&ok);
        const QString serie = SpedTxt(V(nota, "SERIE")).trimmed();
        // Series that both parse as numbers are compared numerically, so "001" matches "1".
        // Otherwise the texts are compared without case.
        auto mesmaSerie = [&](const QString& s) {
            bool a = false, b = false;
            const int x = s.toInt(&a), y = serie.toInt(&b);
            return (a && b) ? x == y : s.compare(serie, Qt::CaseInsensitive) == 0;
        };
        // Only model 55 notes with a numeric number are checked. Any range holding the number, in
        // a matching series, makes the note voided.
        if (ok)
            for (const TInutilizacao& i : m_inutilizacoes)
                if (numero >= i.Inicio && numero <= i.Fim && mesmaSerie(i.Serie)) {
                    situacao = QStringLiteral("05");
                    break;
                }
    }
    if (SpedTxt(V(nota, "TEXTORETORNO")).toUpper().indexOf(QLatin1String("NEGAD")) > 0)
        situacao = QStringLiteral("04");
    // Any of the four complement flags set to "1" marks the note as a complement ("06").
    for (const char* c : {"COMPLICMS", "COMPLIPI", "COMPLDESPESA", "COMPLFRETE"})
        if (SpedTxt(V(nota, c)).trimmed() == QLatin1String("1"))
            situacao = QStringLiteral("06");
    if ((nota.Saida && nota.Status == 4) || (!nota.Saida && nota.Status == 5))
        situacao = QStringLiteral("02");
    return situacao;
}

bool TSpedFiscalHandle::EscreveItens(const TNota& nota) const
{
    // ForcaC170 makes every listed note write its items. Otherwise exits write them only for
    // models other than 55, and entries only when EmissaoPropria is 0.
    if (m_p.ForcaC170)
        return true;
    return nota.Saida ? nota.Modelo != QLatin1String("55") : nota.EmissaoPropria == 0;
}

void TSpedFiscalHandle::ClassificaNotas()
{
    // The voided ranges are read alongside the notes, because SituacaoNota needs them for each
    // listed note.
    m_notas = Le(TSpedFiscalDAO::GetSqlNotas(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    m_inutilizacoes.clear();
    const TTabela inut = Le(TSpedFiscalDAO::GetSqlInutilizacoes(m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : inut.Linhas) {
        TInutilizacao i;
        // Columns are read by position: series, first number, last number. A number that does not
        // parse becomes 0.
        i.Serie = SpedTxt(r[0]).trimmed();
        i.Inicio = SpedTxt(r[1]).trimmed().toLongLong();
        i.Fim = SpedTxt(r[2]).trimmed().toLongLong();
        m_inutilizacoes << i;
    }
    m_listaNotas.clear();
    for (int r = 0; r < m_notas.Linhas.size(); ++r) {
        TNota nota;
        nota.Linha = r;
        nota.Pk = int(Dec(V(nota, "PK_PEDIDONOTA")).Units());
        nota.Saida = SpedTxt(V(nota, "SENTIDO")) == QLatin1String("1");
        nota.Status = V(nota, "STATUS").toInt();
        nota.EmissaoPropria = V(nota, "EMISSAOPROPRIA").toInt();
        QString modelo = SpedTxt(V(nota, "MODELODOCTO")).trimmed();
        // "1" and "1A" are written as model "01". Any other model code is kept as typed.
        if (modelo == QLatin1String("1") || modelo.compare(QLatin1String("1A"), Qt::CaseInsensitive) == 0)
            modelo = QStringLiteral("01");
        nota.Modelo = modelo;
        // Exits and own-issued entries take issuer "0", and any other entry takes "1". C100 and
        // C113 use this value.
        nota.IndEmitente = (nota.Saida || nota.EmissaoPropria == 1) ? QStringLiteral("0") : QStringLiteral("1");
        // Own incoming NF-e never authorised (no access key) stay out.
        const bool semChave = V(nota, "ID_NFE").isNull();
        // A note also leaves the file when any of its items has CFOP 4888 or 8888. That lookup is
        // cached per note, so each note is queried once.
        nota.Listada = !(nota.Modelo == QLatin1String("55") && semChave && nota.EmissaoPropria == 1 && !nota.Saida);
        if (nota.Listada) {
            auto it = m_cfopExcluido.find(nota.Pk);
            if (it == m_cfopExcluido.end())
                it = m_cfopExcluido.insert(nota.Pk,
                                           !Le(TSpedFiscalDAO::GetSqlItemCfopExcluido(nota.Pk)).Linhas.isEmpty());
            nota.Listada = !it.value();
        }
        // Only listed notes get a situation. Unlisted ones keep the default and are skipped by the
        // later loops that check Listada.
        if (nota.Listada)
            nota.Situacao = SituacaoNota(nota);
        m_listaNotas << nota;
    }
}

void TSpedFiscalHandle::ColetaDadosBloco0()
{
    m_participantes.clear();
    m_setParticipantes.clear();
    m_produtos.clear();
    m_setProdutos.clear();
    m_unidades.clear();
    m_setUnidades.clear();
    m_naturezas.clear();
    m_setNaturezas.clear();
    // Adds a value once, comparing without case and keeping the first spelling seen. Empty values
    // are ignored.
    auto acrescenta = [](QStringList& lista, QSet<QString>& conjunto, const QString& valor) {
        const QString chave = valor.toUpper();
        if (valor.isEmpty() || conjunto.contains(chave))
            return;
        conjunto.insert(chave);
        lista << valor;
    };
    ClassificaNotas();
    for (const TNota& nota : std::as_const(m_listaNotas)) {
        if (!nota.Listada)
            continue;
        const QString participante = SpedTxt(V(nota, "FK_CLIFOR")).trimmed();
        // Every listed note names its participant, even a cancelled or denied one.
        m_participantes << participante;
        m_setParticipantes.insert(participante.toUpper());
        // Notes in any situation other than "00" or "06" give no items, operations or units.
        if (nota.Situacao != QLatin1String("00") && nota.Situacao != QLatin1String("06"))
            continue;
        const TTabela& itens = Itens(nota.Pk);
        const bool descreve = EscreveItens(nota);
        for (const auto& item : itens.Linhas) {
            if (descreve) {
                acrescenta(m_produtos, m_setProdutos, SpedTxt(item[itens.Coluna("FK_PRODUTO")]).trimmed());
                acrescenta(m_naturezas, m_setNaturezas,
                           SpedTxt(V(nota, "PK_OPERNOTA")).trimmed() + u'|' + SpedTxt(V(nota, "DESCRICAO")).trimmed());
                acrescenta(m_unidades, m_setUnidades, SpedTxt(item[itens.Coluna("FK_UNIDADEESTOQUE")]).trimmed());
            }
            // The sale unit is collected for every note in situation 00 or 06, even when its items
            // are not described.
            acrescenta(m_unidades, m_setUnidades, SpedTxt(item[itens.Coluna("FK_UNIDADEVENDA")]).trimmed());
        }
    }
}

QString TSpedFiscalHandle::LinhaParticipante(const TTabela& t, int r, const QString& codPais) const
{
    // Builds a 0150 line by hand rather than through Adiciona. This lets C160 keep a carrier line
    // apart without counting it twice.
    const auto c = [&](const char* nome) { return SpedTxt(t.Linhas[r][t.Coluna(nome)]); };
    // The document by its digits: a CPF typed with its points and hyphen has
    // 14 characters and would pass for a CNPJ.
    QString doc;
    for (QChar ch : c("CPF"))
        if (ch.isDigit())
            doc += ch;
    // The IE loses its dots and hyphens. It is cleared when it reads as exempt ("ISEN...") or when
    // the document is an 11-digit CPF.
    QString ie = SpedSemCaracteres(c("IE"), QStringLiteral(".-")).trimmed();
    if (ie.contains(QLatin1String("ISEN"), Qt::CaseInsensitive) || doc.size() == 11)
        ie.clear();
    // A 14-digit document goes to the CNPJ field and an 11-digit one to the CPF field. Any other
    // length leaves both fields empty.
    const QStringList campos{c("PK_CLIFOR").trimmed(),
                             SpedLivre(c("NOME")).trimmed(),
                             codPais,
                             Escolhe(doc.size() == 14, doc, QString()),
                             Escolhe(doc.size() == 11, doc, QString()),
                             ie,
                             SpedSemCaracteres(c("CODIBGE"), QStringLiteral("-")),
                             QString(),
                             SpedLivre(c("ENDERECO")).trimmed(),
                             SpedLivre(c("NUMERO")).trimmed(),
                             SpedLivre(c("COMPLEMENTO")).trimmed(),
                             SpedLivre(c("BAIRRO")).trimmed()};
    return QStringLiteral("|0150|") + campos.join(u'|') + u'|';
}

void TSpedFiscalHandle::GeraRegistro0150()
{
    KxWaitShow(QStringLiteral("Registro [0150] Dados Participantes"));
    // The participants already described are reset here. C160 later adds to this set, so a carrier
    // is never written twice.
    m_partDescritos.clear();
    // Loads the notes, which must happen before the participant list is read.
    ColetaDadosBloco0();
    // The inventory is computed here, so the parties holding goods get 0150 lines and the
    // inventory items get 0200 lines.
    if (m_p.GeraInventario)
        CalculaInventario();
    const TTabela t = Le(TSpedFiscalDAO::GetSqlParticipantes(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (int r = 0; r < t.Linhas.size(); ++r) {
        const QString pk = SpedTxt(t.Linhas[r][t.Coluna("PK_CLIFOR")]).trimmed();
        const QString conhecimento = SpedTxt(t.Linhas[r][t.Coluna("CONHECIMENTOTRANSPORTE")]).trimmed();
        // A participant enters when it appears on a listed note, or when its
        // CONHECIMENTOTRANSPORTE flag is "1".
        if (!m_setParticipantes.contains(pk.toUpper()) && conhecimento != QLatin1String("1"))
            continue;
        // One description per participant, whatever its notes.
        if (m_partDescritos.contains(pk.toUpper()))
            continue;
        m_partDescritos.insert(pk.toUpper());
        AdicionaLinha(LinhaParticipante(t, r, SpedTxt(t.Linhas[r][t.Coluna("FK_PAIS")]).trimmed()));
        GeraRegistro0175(pk);
    }
    // Issuers of freight bills entered after the period and parties holding
    // the company's goods: blocks D and H name them too.
    QStringList outros;
    // The freight bills are loaded once. Their issuers are described here, and GeraBlocoD writes
    // them from the same table.
    m_fretes = Le(TSpedFiscalDAO::GetSqlD100(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : m_fretes.Linhas)
        outros << SpedTxt(r[m_fretes.Coluna("PK_CLIFOR")]).trimmed();
    for (const TItemInventario& item : std::as_const(m_inventario))
        outros << item.Participante;
    for (const QString& parte : std::as_const(outros)) {
        if (parte.isEmpty() || m_partDescritos.contains(parte.toUpper()))
            continue;
        // An issuer or holder with no row for its key is skipped, so no empty 0150 line is written
        // for it.
        const TTabela p = Le(TSpedFiscalDAO::GetSqlParticipante(parte.toInt()));
        if (p.Linhas.isEmpty())
            continue;
        m_partDescritos.insert(parte.toUpper());
        AdicionaLinha(LinhaParticipante(p, 0, SpedTxt(p.Linhas[0][p.Coluna("FK_PAIS")]).trimmed()));
        GeraRegistro0175(parte);
    }
    // Carriers met in C160 are spliced in at this point by GeraRegistroC990, right after the other
    // 0150/0175 lines.
    m_linhas << MarcadorTransportadoras;
}

void TSpedFiscalHandle::GeraRegistro0175(const QString& participante)
{
    // Writes only the first change of the participant's log in the period, or nothing when the log
    // is empty.
    const TTabela t = Le(TSpedFiscalDAO::GetSqlLogParticipante(participante, m_p.DataInicial, m_p.DataFinal));
    if (t.Linhas.isEmpty())
        return;
    const auto& r = t.Linhas[0];
    // The changed field's number is padded to two digits, so 3 gives "03".
    Adiciona(QStringLiteral("0175"), {SpedDataTexto(Data(r[t.Coluna("DATA")])),
                                      QStringLiteral("%1").arg(r[t.Coluna("NR_CAMPO")].toInt(), 2, 10, QLatin1Char('0')),
                                      SpedLivre(SpedTxt(r[t.Coluna("CONT_ANT")])).trimmed()});
}

void TSpedFiscalHandle::GeraRegistro0190()
{
    KxWaitShow(QStringLiteral("Registro [0190] Unidades de Medida"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlUnidades());
    m_unidDescritas.clear();
    for (const auto& r : t.Linhas) {
        const QString unidade = SpedTxt(r[0]).trimmed();
        // Generating the inventory describes every registered unit. Otherwise only the units of
        // the collected items are described.
        if (m_p.GeraInventario || m_setUnidades.contains(unidade.toUpper())) {
            Adiciona(QStringLiteral("0190"), {unidade, SpedLivre(SpedTxt(r[1])).trimmed()});
            m_unidDescritas.insert(unidade.toUpper());
        }
    }
    // Units sold on printers and not yet described are added afterwards, with the code as their
    // own description.
    GeraRegistro0190ECF();
}

void TSpedFiscalHandle::GeraLinha0200(const TTabela& t, int r)
{
    const auto c = [&](const char* nome) { return SpedTxt(t.Linhas[r][t.Coluna(nome)]); };
    const QString produto = c("PK_PRODUTO").trimmed();
    // An item already described is skipped. The stock query, the item fetches and the printer
    // items therefore never repeat one.
    if (m_prodDescritos.contains(produto.toUpper()))
        return;
    QString tipo;
    // A service ("S") takes type "09" whatever its inventory group.
    if (c("PRODUTOSERVICO").trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        tipo = QStringLiteral("09");
    } else {
        bool ok = false;
        const int grupo = c("GRUPOINVENTARIO").trimmed().toInt(&ok);
        // A goods item without a numeric inventory group stops the generation, naming the item.
        if (!ok) {
            KxWaitHide();
            throw EKxError(QStringLiteral("-Existem produtos sem Grupo de Invetário! [") + produto + u']');
        }
        static const char* const tipos[] = {"04", "03", "01", "02", "06", "00", "08", "07", "05", "10", "99"};
        // Groups 1 to 11 take their type by position in tipos (group 1 takes the first entry). Any
        // other number gives "99".
        tipo = (grupo >= 1 && grupo <= 11) ? QString::fromLatin1(tipos[grupo - 1]) : QStringLiteral("99");
    }
    m_prodDescritos.insert(produto.toUpper());
    // The item joins m_produtos, so the fetch for missing items in GeraRegistro0200 does not ask
    // for it again.
    if (!m_setProdutos.contains(produto.toUpper())) {
        m_setProdutos.insert(produto.toUpper());
        m_produtos << produto;
    }
    QString descricao = c("DESCRICAO");
    // CRLF pairs are removed, then the description is cut to 249 characters. SpedLivre blanks any
    // remaining CR, LF or bar.
    descricao.remove(QLatin1String("\r\n"));
    Adiciona(QStringLiteral("0200"), {produto, SpedLivre(descricao.left(249)).trimmed(), QString(), QString(),
                                      c("FK_UNIDADEESTOQUE").trimmed(), tipo, c("CLASSIFICACAO").trimmed(),
                                      QString(), QString(), QString(), QString(), OnlyDigits(c("CEST"))});
}

void TSpedFiscalHandle::GeraRegistro0200()
{
    KxWaitShow(QStringLiteral("Registro [0200] Identificação Itens"));
    m_prodDescritos.clear();
    const TTabela t = Le(TSpedFiscalDAO::GetSqlProdutosEstoque(m_p.Empresa));
    for (int r = 0; r < t.Linhas.size(); ++r) {
        const QString produto = SpedTxt(t.Linhas[r][t.Coluna("PK_PRODUTO")]).trimmed();
        // Generating the inventory describes every stocked item of the company. Otherwise only
        // items found on the notes are described.
        if (m_p.GeraInventario || m_setProdutos.contains(produto.toUpper()))
            GeraLinha0200(t, r);
    }
    // Items of the notes and of the inventory kept in no stock place of the company.
    QStringList faltam;
    // Items from the notes or the inventory that the stock query did not return are fetched one by
    // one. An unknown code gives no line.
    for (const QString& p : std::as_const(m_produtos))
        if (!m_prodDescritos.contains(p.toUpper()))
            faltam << p;
    for (const TItemInventario& item : std::as_const(m_inventario))
        if (!m_prodDescritos.contains(item.Produto.toUpper()) && !faltam.contains(item.Produto))
            faltam << item.Produto;
    for (const QString& p : faltam) {
        const TTabela um = Le(TSpedFiscalDAO::GetSqlProduto(p));
        if (!um.Linhas.isEmpty())
            GeraLinha0200(um, 0);
    }
    GeraRegistro0200ECF();
}

void TSpedFiscalHandle::GeraRegistro0220()
{
    KxWaitShow(QStringLiteral("Registro [0220] Conversão de Unidades"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlUnidadesConversao(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    // Each row gives one 0220 line with a fixed conversion factor of one.
    for (const auto& r : t.Linhas)
        Adiciona(QStringLiteral("0220"), {SpedTxt(r[0]).trimmed(), QStringLiteral("1,000000")});
}

void TSpedFiscalHandle::GeraRegistro0400()
{
    KxWaitShow(QStringLiteral("Registro [0400] Natureza Operação"));
    for (const QString& n : std::as_const(m_naturezas)) {
        // The key is "operation|description". It is split at its first bar, so a bar inside the
        // description stays in the text and SpedLivre blanks it.
        const int barra = n.indexOf(u'|');
        Adiciona(QStringLiteral("0400"), {n.left(barra), SpedLivre(n.mid(barra + 1))});
    }
}

void TSpedFiscalHandle::GeraRegistro0450()
{
    KxWaitShow(QStringLiteral("Registro [0450] Informação Complementar"));
    for (const TNota& nota : std::as_const(m_listaNotas)) {
        // Only notes with EmissaoPropria 0 give 0450 lines. Their rows are cached, and C110 reuses
        // them.
        if (nota.EmissaoPropria != 0)
            continue;
        const TTabela& m = Mensagens(nota.Pk, QStringLiteral("0450"));
        for (const auto& r : m.Linhas)
            Adiciona(QStringLiteral("0450"), {QString::number(Dec(r[0]).Units()), SpedLivre(SpedTxt(r[1]))});
    }
}

void TSpedFiscalHandle::GeraRegistro0460()
{
    KxWaitShow(QStringLiteral("Registro [0460] Obs. Lançamento Fiscal"));
    for (const TNota& nota : std::as_const(m_listaNotas)) {
        // Messages with empty text are skipped, in the same way as in C195.
        const TTabela& m = Mensagens(nota.Pk, QStringLiteral("0460"));
        for (const auto& r : m.Linhas)
            if (!SpedTxt(r[1]).isEmpty())
                Adiciona(QStringLiteral("0460"), {QString::number(Dec(r[0]).Units()), SpedLivre(SpedTxt(r[1]))});
    }
}

void TSpedFiscalHandle::GeraRegistro0990()
{
    KxWaitShow(QStringLiteral("Registro [0990] Encerramento Bloco 0"));
    // Counted as the 0990 line; its text comes when the file is closed.
    AdicionaLinha(Marcador0990);
}

// ---------------------------------------------------------------- block C

void TSpedFiscalHandle::GeraRegistroC001()
{
    KxWaitShow(QStringLiteral("Registro [C001] Abertura Bloco C"));
    // Block C always opens with indicator 0, because GerarArquivo already found a note.
    AdicionaLinha(QStringLiteral("|C001|0|"));
    KxWaitShow(QStringLiteral("Registro [C100] Documentos Fiscais"));
    for (const TNota& nota : std::as_const(m_listaNotas)) {
        if (!nota.Listada)
            continue;
        GeraRegistroC100(nota);
        // Drops the note's cached items once its records are written, so the cache shrinks as the
        // loop advances.
        m_itens.remove(nota.Pk);
    }
}

void TSpedFiscalHandle::GeraRegistroC100(const TNota& nota)
{
    const auto t = [&](const char* c) { return SpedTxt(V(nota, c)); };
    const auto d = [&](const char* c) { return Dec(V(nota, c)); };
    // A note in any situation other than "00" or "06" gets a short C100 and no child records.
    const bool reduzido = nota.Situacao != QLatin1String("00") && nota.Situacao != QLatin1String("06");
    const QString numero = t("NUMEROPN").trimmed();
    const QString chave = t("ID_NFE").trimmed().left(44);
    // SER is the document's series ("1" of an NF-e), not the code of the
    // series register ("NFE"); a register with no series keeps its code.
    QString serie = t("SERIE").trimmed();
    // When the note carries no series, the code of the series register fills the field.
    if (serie.isEmpty())
        serie = t("FK_SERIENOTA");
    if (reduzido) {
        // The short form keeps only the first eight fields and pads the rest to 28 empty ones.
        QStringList campos{t("SENTIDO"), nota.IndEmitente, QString(), nota.Modelo, nota.Situacao,
                           serie, numero, chave};
        while (campos.size() < 28)
            campos << QString();
        Adiciona(QStringLiteral("C100"), campos);
        return;
    }
    QString indFrete = t("TIPOFRETE").trimmed();
    // When no freight mode is set, the note is written with mode "9", and the freight value field
    // is then left empty.
    if (indFrete.isEmpty())
        indFrete = QStringLiteral("9");
    // The discount is the products' total times the note's percentage, over 100, rounded to two
    // places. For example, 250,00 × 3 / 100 gives 7,50.
    const TKxDecimal desconto = RoundDecimals(d("TOTALPRODUTO") * d("PERCDESCONTO") / kSpedCem, 2);
    TKxDecimal st = d("VLRSUBST");
    // A negative ST value is written as zero, here and in C170 and C190.
    if (st.Sign() < 0)
        st = TKxDecimal();
    Adiciona(QStringLiteral("C100"),
             {t("SENTIDO"), nota.IndEmitente, t("FK_CLIFOR").trimmed(), nota.Modelo, nota.Situacao, serie,
              numero, chave, SpedDataTexto(Data(V(nota, "DATAEMISSAO"))), SpedDataTexto(Data(V(nota, "DATACONTABIL"))),
              SpedVoz(Curto(d("TOTALGERAL"))), QStringLiteral("1"), SpedVoz(Curto(desconto)), QString(),
              SpedVoz(Curto(d("TOTALPRODUTO") + d("TOTALSERVICO"))), indFrete,
              indFrete == QLatin1String("9") ? QString() : SpedVoz(Curto(d("VLRFRETE"))), QString(), QString(),
              SpedVoz(Arred2(d("BASEICMS"))), SpedVoz(Curto(d("VLRICMS"))), SpedVoz(Curto(d("BASESUBST"))), SpedVoz(Curto(st)),
              SpedVoz(Arred2(d("VLRIPI"))), SpedVoz(Arred2(d("VLRPIS"))), SpedVoz(Arred2(d("VLRCOFINS"))), QString(), QString()});

    // The children follow the layout's order inside C100: C110, C120, C130, C140, C160, C170,
    // C172, C177/C178, C190 and C195.
    if (nota.EmissaoPropria != 1)
        GeraRegistroC110(nota);
    if (!nota.Saida && t("NOTAIMPORTACAO").trimmed() != QLatin1String("0"))
        GeraRegistroC120(nota);
    if (nota.Saida)
        GeraRegistroC130(nota);
    // Invoices are written for models other than 55. ForcaFatura adds them for model 55 too.
    if (nota.Modelo != QLatin1String("55") || m_p.ForcaFatura)
        GeraRegistroC140(nota);
    if (nota.Saida && nota.Modelo != QLatin1String("55"))
        GeraRegistroC160(nota);
    if (EscreveItens(nota))
        GeraRegistroC170(nota);
    if (nota.Saida && nota.Modelo != QLatin1String("55"))
        GeraRegistroC172(nota);
    if (nota.Saida && nota.Modelo == QLatin1String("01")) {
        // C177 is written only in the layouts that have it. C178 is written for every model "01"
        // exit.
        if (TSpedFiscalLeiaute::Escreve(QStringLiteral("C177"), m_ano))
            GeraRegistroC177(nota);
        GeraRegistroC178(nota);
    }
    // A complement note reads its analytic lines from the complementary query.
    GeraRegistroC190(nota, nota.Situacao == QLatin1String("06"));
    GeraRegistroC195(nota);
    // The consumer-note summaries cover the whole period. Each one is written at most once, after
    // the first full model 2 note that reaches this point.
    GeraRegistroC300(nota);
    GeraRegistroC320(nota);
    GeraRegistroC321(nota);
    GeraRegistroC350(nota);
    GeraRegistroC370(nota);
}

void TSpedFiscalHandle::GeraRegistroC110(const TNota& nota)
{
    // Each free-text message gives a C110, so the same rows that fed 0450 are reused.
    const TTabela& m = Mensagens(nota.Pk, QStringLiteral("0450"));
    for (const auto& r : m.Linhas) {
        Adiciona(QStringLiteral("C110"), {QString::number(Dec(r[0]).Units()), SpedLivre(SpedTxt(r[1]))});
        // For a third-party issuer, each C110 is followed by a C113 that points to the note
        // itself. The access key is included only for model 55.
        if (nota.IndEmitente == QLatin1String("1"))
            Adiciona(QStringLiteral("C113"),
                     {SpedTxt(V(nota, "SENTIDO")), QStringLiteral("1"), SpedTxt(V(nota, "FK_CLIFOR")).trimmed(), nota.Modelo,
                      QString(), QString(), SpedTxt(V(nota, "NUMEROPN")).trimmed(),
                      SpedDataTexto(Data(V(nota, "DATAEMISSAO"))),
                      nota.Modelo == QLatin1String("55") ? SpedTxt(V(nota, "ID_NFE")).trimmed().left(44) : QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC120(const TNota& nota)
{
    // The import declaration loses hyphens, dots and slashes, and is cut to ten characters.
    const QString di = SpedSemCaracteres(SpedTxt(V(nota, "NUMERODI")), QStringLiteral("-./")).left(10);
    Adiciona(QStringLiteral("C120"), {QStringLiteral("0"), di, SpedVoz(Fixo(Dec(V(nota, "VLRPIS")), 2)),
                                      SpedVoz(Fixo(Dec(V(nota, "VLRCOFINS")), 2)), QString()});
}

void TSpedFiscalHandle::GeraRegistroC130(const TNota& nota)
{
    QStringList campos;
    TKxDecimal soma;
    // The seven values are summed, so a note with all of them zero writes no C130.
    for (const char* c : {"TOTALSERVICO", "BASEISS", "VLRISS", "BASEIR", "VLRIR", "BASEINSS", "VLRINSS"}) {
        const TKxDecimal v = Dec(V(nota, c));
        soma += v;
        campos << SpedVoz(Fixo(v, 2));
    }
    if (!soma.IsZero())
        Adiciona(QStringLiteral("C130"), campos);
}

void TSpedFiscalHandle::GeraRegistroC140(const TNota& nota)
{
    // The first row's first column is the total and its second column is written as a count. No
    // row, or a total that is not positive, writes neither C140 nor C141.
    const TTabela t = Le(TSpedFiscalDAO::GetSqlTitulos(nota.Pk, nota.Saida));
    if (t.Linhas.isEmpty())
        return;
    const TKxDecimal soma = Dec(t.Linhas[0][0]);
    if (soma.Sign() <= 0)
        return;
    Adiciona(QStringLiteral("C140"), {QStringLiteral("0"), QStringLiteral("00"), QString(),
                                      SpedTxt(V(nota, "NUMEROPN")).trimmed(), QString::number(Dec(t.Linhas[0][1]).Units()),
                                      Fixo(soma, 2)});
    const TTabela p = Le(TSpedFiscalDAO::GetSqlParcelas(nota.Pk, nota.Saida));
    // The installments are numbered from 1 in the order the statement returns them.
    int n = 0;
    for (const auto& r : p.Linhas)
        Adiciona(QStringLiteral("C141"), {QString::number(++n), SpedDataTexto(Data(r[0])), SpedVoz(Fixo(Dec(r[1]), 2))});
}

void TSpedFiscalHandle::GeraRegistroC160(const TNota& nota)
{
    auto flag = [&](const char* c) { return SpedTxt(V(nota, c)).trimmed().toInt(); };
    const TTabela a = Le(TSpedFiscalDAO::GetSqlAutomacaoPadrao(nota.Pk));
    const qint64 automacao = a.Linhas.isEmpty() ? 0 : Dec(a.Linhas[0][0]).Units();
    // Returns, demonstrations, imports and notes with a default automation code write no C160.
    if (flag("DEVOLUCAO") + flag("DEMONSTRACAO") + flag("NOTAIMPORTACAO") + automacao != 0)
        return;
    const QString transp = SpedTxt(V(nota, "FK_TRANSP")).trimmed();
    // A carrier code of "0" counts as no carrier, and the note's participant fills the field
    // instead.
    const bool temTransp = !transp.isEmpty() && transp != QLatin1String("0");
    Adiciona(QStringLiteral("C160"),
             {temTransp ? transp : SpedTxt(V(nota, "FK_CLIFOR")).trimmed(), SpedLivre(SpedTxt(V(nota, "CARACPLACA"))),
              QString::number(RoundDecimals(Dec(V(nota, "CARACVOLUMES")), 0).Units()),
              SpedVoz(Fixo(Dec(V(nota, "PESOBRUTO")), 2)), SpedVoz(Fixo(Dec(V(nota, "PESOLIQUIDO")), 2)), QString()});
    // The carrier's 0150 line is built only once per generation, and only when the carrier has a
    // row.
    if (!temTransp || m_partDescritos.contains(transp.toUpper()))
        return;
    const TTabela t = Le(TSpedFiscalDAO::GetSqlTransportadora(nota.Pk));
    if (t.Linhas.isEmpty())
        return;
    m_partDescritos.insert(transp.toUpper());
    // The carrier line is kept apart with a fixed country code. GeraRegistroC990 later puts it
    // into block 0.
    const QString linha = LinhaParticipante(t, 0, QStringLiteral("01058"));
    m_linhasTransportadoras << linha;
    // The line is not passed through AdicionaLinha, so its 0150 and block-0 counts are raised here
    // by hand. This keeps 9900 and 0990 in step.
    ++m_contadores[QStringLiteral("0150")];
    ++m_totalBloco[u'0'];
}

void TSpedFiscalHandle::GeraRegistroC170(const TNota& nota)
{
    KxWaitShow(QStringLiteral("Registro [C170] Itens do Documento"));
    const TTabela& itens = Itens(nota.Pk);
    // An import note spreads its note-level ICMS base and value over the items.
    const bool importacao = SpedTxt(V(nota, "NOTAIMPORTACAO")).trimmed() == QLatin1String("1");
    const TKxDecimal totalNota = Dec(V(nota, "TOTALPRODUTO"));
    for (const auto& item : itens.Linhas) {
        const auto t = [&](const char* c) { return SpedTxt(item[itens.Coluna(c)]); };
        const auto d = [&](const char* c) { return Dec(item[itens.Coluna(c)]); };
        const auto f2 = [&](const TKxDecimal& v) { return SpedVoz(Fixo(v, 2)); };
        TKxDecimal st = d("VLRSUBST");
        if (st.Sign() < 0)
            st = TKxDecimal();
        TKxDecimal base = d("BASEICMS");
        TKxDecimal icms = d("VLRICMS");
        if (importacao) {
            if (totalNota.IsZero()) {
                Mensagem(QStringLiteral("Erro ao processar ID Nota: [%1]\r\n>> Registro [C170]\r\n>> Divisão por zero: "
                                        "nota de importação sem total de produtos.")
                             .arg(nota.Pk),
                         0);
                base = icms = TKxDecimal();
            } else {
                // The item's share is its net value divided by the products' total, to ten places.
                // For example, 300 of 1000 gives 0,3, and a note base of 2000 gives this item 600.
                const TKxDecimal parte = d("TOTALLIQUIDO").Dividido(totalNota, 10);
                base = Dec(V(nota, "BASEICMS")) * parte;
                icms = Dec(V(nota, "VLRICMS")) * parte;
            }
        }
        Adiciona(QStringLiteral("C170"),
                 {QString::number(d("NUMEROITEM").Units()), t("FK_PRODUTO").trimmed(), QString(),
                  SpedVoz(Fixo(d("QUANTIDADE"), 5)), t("PK_UNIDADEFISICA").trimmed(), f2(d("TOTALBRUTO")), QString(),
                  QStringLiteral("1"), t("SITTRIBMACRO"), SpedCfop(t("FK_CFOP")), t("FK_OPERNOTA").trimmed(),
                  f2(base), f2(d("ALIQICMS")), f2(icms), f2(d("BASESUBST")), f2(d("ALIQSUBSTITUICAO")), f2(st),
                  QString::number(m_p.ApuracaoIPI),
                  nota.Saida ? t("FK_SITTRIBIPISAIDA") : t("FK_SITTRIBIPIENTRADA"), QString(), f2(d("BASEIPI")),
                  f2(d("ALIQIPI")), f2(d("VLRIPI")), t("FK_SITTRIBPIS"), f2(d("BASEPIS")), f2(d("ALIQPIS")), QString(),
                  f2(d("PIS")), f2(d("VLRPIS")), t("FK_SITTRIBCOFINS"), f2(d("BASECOFINS")), f2(d("ALIQCOFINS")),
                  QString(), f2(d("COFINS")), f2(d("VLRCOFINS")), QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC172(const TNota& nota)
{
    const TTabela& itens = Itens(nota.Pk);
    TKxDecimal aliq, bruto;
    if (!itens.Linhas.isEmpty()) {
        // C172 uses the last item's ISS rate and gross value. A note without items writes zero
        // rate and zero tax.
        aliq = Dec(itens.Linhas.constLast()[itens.Coluna("ALIQISS")]);
        bruto = Dec(itens.Linhas.constLast()[itens.Coluna("TOTALBRUTO")]);
    }
    // The tax is rate × gross / 100, rounded to two places. For example, 5 × 200 gives 10,00.
    Adiciona(QStringLiteral("C172"), {SpedVoz(Fixo(Dec(V(nota, "BASEISS")), 2)), SpedVoz(Fixo(aliq, 2)),
                                      SpedVoz(Fixo(RoundDecimals(aliq * bruto / kSpedCem, 2), 2))});
}

void TSpedFiscalHandle::GeraRegistroC177(const TNota& nota)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlSeloIpi(nota.Pk));
    for (const auto& r : t.Linhas)
        Adiciona(QStringLiteral("C177"), {SpedTxt(r[0]).trimmed(), QString::number(Dec(r[1]).Units())});
}

void TSpedFiscalHandle::GeraRegistroC178(const TNota& nota)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlFormaTributoIpi(nota.Pk));
    for (const auto& r : t.Linhas)
        Adiciona(QStringLiteral("C178"), {SpedTxt(r[0]).trimmed(), QString::number(RoundDecimals(Dec(r[1]), 0).Units()),
                                          QString::number(Dec(r[2]).Units())});
}

void TSpedFiscalHandle::GeraRegistroC190(const TNota& nota, bool complementar)
{
    const TTabela t = Le(complementar ? TSpedFiscalDAO::GetSqlAnaliticoComplementar(nota.Pk)
                                      : TSpedFiscalDAO::GetSqlAnalitico(nota.Pk));
    const bool importacao = SpedTxt(V(nota, "NOTAIMPORTACAO")).trimmed() == QLatin1String("1");
    const TKxDecimal totalNota = Dec(V(nota, "TOTALPRODUTO"));
    const QString mascara = QStringLiteral("0,.00");
    for (const auto& r : t.Linhas) {
        const auto d = [&](const char* c) { return Dec(r[t.Coluna(c)]); };
        // Amounts are rounded with the mask "0,.00". The ICMS value is rounded only when it is
        // spread over an import.
        TKxDecimal st = RoundByMask(mascara, d("VLRSUBST"));
        if (st.Sign() < 0)
            st = TKxDecimal();
        TKxDecimal base = RoundByMask(mascara, d("BASEICMS"));
        TKxDecimal icms = d("VLRICMS");
        TKxDecimal ipi = RoundByMask(mascara, d("VLRIPI"));
        if (importacao) {
            if (totalNota.IsZero()) {
                Mensagem(QStringLiteral("Erro ao processar ID Nota: [%1]\r\n>> Registro [C190]\r\n>> Divisão por zero: "
                                        "nota de importação sem total de produtos.")
                             .arg(nota.Pk),
                         0);
                base = icms = ipi = TKxDecimal();
            } else {
                // The same share as in C170, applied to the note's base, ICMS and IPI, each
                // rounded with the mask.
                const TKxDecimal parte = d("TOTALLIQUIDO").Dividido(totalNota, 10);
                base = RoundByMask(mascara, Dec(V(nota, "BASEICMS")) * parte);
                icms = RoundByMask(mascara, Dec(V(nota, "VLRICMS")) * parte);
                ipi = RoundByMask(mascara, Dec(V(nota, "VLRIPI")) * parte);
            }
        }
        Adiciona(QStringLiteral("C190"),
                 {SpedTxt(r[t.Coluna("SITTRIBMACRO")]).trimmed(), SpedCfop(SpedTxt(r[t.Coluna("FK_CFOP")])),
                  SpedVoz(Curto(d("ALIQICMS"))), SpedVoz(Arred2(d("TOTAL"))), SpedVoz(Curto(base)), SpedVoz(Curto(icms)),
                  SpedVoz(Arred2(d("BASESUBST"))), SpedVoz(Curto(st)), SpedVoz(Arred2(d("BASEREDICMS"))), SpedVoz(Curto(ipi)),
                  QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC195(const TNota& nota)
{
    // Each fiscal observation with text gives one C195, reusing the rows that fed 0460.
    const TTabela& m = Mensagens(nota.Pk, QStringLiteral("0460"));
    for (const auto& r : m.Linhas)
        if (!SpedTxt(r[1]).isEmpty())
            Adiciona(QStringLiteral("C195"), {QString::number(Dec(r[0]).Units()), SpedLivre(SpedTxt(r[1]))});
}

// ---------------------------------------------------------------- consumer notes (model 2)

bool TSpedFiscalHandle::PerfilConsumidor(const TNota& nota, const char* perfil) const
{
    // Only model "2" notes qualify, and only when the company's SPED profile equals the one asked
    // for, compared without case.
    if (m_empresa.Linhas.isEmpty() || nota.Modelo != QLatin1String("2"))
        return false;
    return SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna("PERFILSPED")]).trimmed().compare(
               QLatin1String(perfil), Qt::CaseInsensitive) == 0;
}

void TSpedFiscalHandle::GeraRegistroC300(const TNota& nota)
{
    // Profile B writes the daily summaries C300, C320 and C321. Profile A writes C350 and C370
    // further down.
    if (m_feitoC300 || !PerfilConsumidor(nota, "B"))
        return;
    m_feitoC300 = true;
    KxWaitShow(QStringLiteral("Registro [C300] Resumo Diário das Notas - Venda a consumidor"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC300(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        Adiciona(QStringLiteral("C300"),
                 {QStringLiteral("02"), SpedTxt(c("FK_SERIENOTA")), QString(), SpedTxt(c("DOCINI")).trimmed(),
                  SpedTxt(c("DOCFIN")).trimmed(), SpedDataTexto(Data(c("DATASAIDA"))),
                  Fixo(Dec(c("TOTALGERAL")), 2), Fixo(Dec(c("VLRPIS")), 2), Fixo(Dec(c("VLRCOFINS")), 2),
                  QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC320(const TNota& nota)
{
    if (m_feitoC320 || !PerfilConsumidor(nota, "B"))
        return;
    m_feitoC320 = true;
    KxWaitShow(QStringLiteral("Registro [C320] Registro analítico Resumo Diário"));
    KxWaitShow(QStringLiteral("Registro [C320] Registro Analítico das Notas"));
    // One line per (CST, CFOP, rate) of the period's consumer notes.
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC320(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        Adiciona(QStringLiteral("C320"),
                 {SpedTxt(c("SITTRIBMACRO")).trimmed(), SpedCfop(SpedTxt(c("FK_CFOP"))), SpedTxt(c("ALIQICMS")),
                  Fixo(Dec(c("TOTALBRUTO")), 2), Fixo(Dec(c("BASEICMS")), 2), Fixo(Dec(c("VLRICMS")), 2),
                  Fixo(Dec(c("BASEREDICMS")), 2), Fixo(Dec(c("VLRSUBST")), 2)});
    }
}

void TSpedFiscalHandle::GeraRegistroC321(const TNota& nota)
{
    if (m_feitoC321 || !PerfilConsumidor(nota, "B"))
        return;
    m_feitoC321 = true;
    KxWaitShow(QStringLiteral("Registro [C321] Ítens do Resumo Diário"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlItensResumo(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        Adiciona(QStringLiteral("C321"),
                 {SpedTxt(c("PK_PRODUTO")).trimmed(), SpedVoz(Fixo(Dec(c("QUANTIDADE")), 3)),
                  SpedTxt(c("FK_UNIDADEVENDA")).trimmed(), Fixo(Dec(c("TOTALBRUTO")), 2), QStringLiteral("0"),
                  Fixo(Dec(c("BASEICMS")), 2), Fixo(Dec(c("VLRICMS")), 2), Fixo(Dec(c("VLRPIS")), 2),
                  Fixo(Dec(c("VLRCOFINS")), 2)});
    }
}

void TSpedFiscalHandle::GeraRegistroC350(const TNota& nota)
{
    if (m_feitoC350 || !PerfilConsumidor(nota, "A"))
        return;
    m_feitoC350 = true;
    KxWaitShow(QStringLiteral("Registro [C350] NF Venda a Consumidor"));
    // One line per consumer note of the period that the file lists as issued;
    // the note loop goes on from the note after the current one.
    for (const TNota& n : std::as_const(m_listaNotas)) {
        // Writes every listed model 2 exit in situation 00 or 06, not only the note that triggered
        // the loop.
        if (!n.Listada || !n.Saida || n.Modelo != QLatin1String("2") ||
            (n.Situacao != QLatin1String("00") && n.Situacao != QLatin1String("06")))
            continue;
        Adiciona(QStringLiteral("C350"),
                 {QString(), QString(), SpedTxt(V(n, "NUMEROPN")).trimmed(), SpedDataTexto(Data(V(n, "DATAEMISSAO"))),
                  QString(), Fixo(Dec(V(n, "TOTALPRODUTO")), 2), Fixo(Dec(V(n, "TOTALGERAL")), 2), QString(),
                  QString(), QString(), QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC370(const TNota& nota)
{
    if (m_feitoC370 || !PerfilConsumidor(nota, "A"))
        return;
    m_feitoC370 = true;
    KxWaitShow(QStringLiteral("Registro [C370] Ítens do Documento"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlItensResumo(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    // The items are numbered from 1 across the whole period's list.
    int numero = 0;
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        Adiciona(QStringLiteral("C370"),
                 {QString::number(++numero), SpedTxt(c("PK_PRODUTO")).trimmed(),
                  SpedVoz(Fixo(Dec(c("QUANTIDADE")), 3)), SpedTxt(c("FK_UNIDADEVENDA")).trimmed(),
                  Fixo(Dec(c("TOTALBRUTO")), 2), Fixo(Dec(c("TOTALDESCONTO")), 2)});
    }
}

// ---------------------------------------------------------------- fiscal printers

QString TSpedFiscalHandle::CstPorSituacao(const QString& situacao)
{
    // Later tests override the earlier ones. "II" gives "040", "NN" gives "041", "FF" gives "060"
    // and "TT" gives "000". Any digit in the situation gives "000"; no match gives an empty CST.
    QString r;
    if (situacao.contains(QLatin1String("II")))
        r = QStringLiteral("040");
    if (situacao.contains(QLatin1String("NN")))
        r = QStringLiteral("041");
    if (situacao.contains(QLatin1String("FF")))
        r = QStringLiteral("060");
    if (situacao.contains(QLatin1String("TT")))
        r = QStringLiteral("000");
    if (!OnlyDigits(situacao).isEmpty())
        r = QStringLiteral("000");
    return r;
}

QString TSpedFiscalHandle::CfopPorSituacao(const QString& situacao)
{
    // Here a single letter is enough. Any 'F' gives "5405", while 'I', 'N', 'T' or a digit give
    // "5102".
    QString r;
    if (situacao.contains(u'I'))
        r = QStringLiteral("5102");
    if (situacao.contains(u'N'))
        r = QStringLiteral("5102");
    if (situacao.contains(u'F'))
        r = QStringLiteral("5405");
    if (situacao.contains(u'T'))
        r = QStringLiteral("5102");
    if (!OnlyDigits(situacao).isEmpty())
        r = QStringLiteral("5102");
    return r;
}

QString TSpedFiscalHandle::AliquotaPorSituacao(const QString& situacao)
{
    // Keeps only digits and commas, so "T18,00" gives "18,00". A situation with neither gives an
    // empty rate.
    QString r;
    for (QChar ch : situacao)
        if ((ch >= u'0' && ch <= u'9') || ch == u',')
            r += ch;
    return r;
}

void TSpedFiscalHandle::GeraBlocoC400()
{
    KxWaitShow(QStringLiteral("Registro [C400] Equipamento ECF"));
    // These counters are set to zero before the printers are read. GeraRegistroC990 then knows
    // whether the company's own printers gave any C400; types left at zero get no 9900 line.
    for (const char* r : {"C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490"})
        m_contadores[QString::fromLatin1(r)] = 0;
    GeraRegistroC400();
}

void TSpedFiscalHandle::GeraRegistroC400()
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC400(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return SpedTxt(r[t.Coluna(nome)]).trimmed(); };
        Adiciona(QStringLiteral("C400"), {QStringLiteral("2D"), c("MODELO"), c("NUM_SERIE"), c("NUM_CAIXA")});
        // Each printer's Z reductions in the period follow right after its C400 line.
        GeraRegistroC405(int(Dec(r[t.Coluna("PK_ECF")]).Units()));
    }
}

void TSpedFiscalHandle::GeraRegistroC405(int ecf)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC405(ecf, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        const QDate dia = Data(c("DATAMOV"));
        Adiciona(QStringLiteral("C405"), {SpedDataTexto(dia), SpedTxt(c("CRO")), SpedTxt(c("CRZ")),
                                          SpedTxt(c("COO_FIN")), SpedTxt(c("VLR_FINAL")), SpedTxt(c("VLR_BRUTO"))});
        // Each reduction day is followed by its PIS/COFINS totals, totalizers, coupons and
        // analytic lines, in that order.
        GeraRegistroC410(ecf, dia);
        GeraRegistroC420(ecf, dia);
        GeraRegistroC460(ecf, dia);
        GeraRegistroC490(ecf, dia);
    }
}

void TSpedFiscalHandle::GeraRegistroC410(int ecf, const QDate& dia)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC410(ecf, dia));
    // The day's amount times each rate, over 100, rounded to two places. For example, 1000 × 1,65
    // gives 16,5. A day with no row gives zeros.
    const TKxDecimal valor = t.Linhas.isEmpty() ? TKxDecimal() : Dec(t.Linhas[0][0]);
    Adiciona(QStringLiteral("C410"),
             {Arred2(valor * m_p.AliquotaPis / kSpedCem), Arred2(valor * m_p.AliquotaCofins / kSpedCem)});
}

void TSpedFiscalHandle::GeraRegistroC420(int ecf, const QDate& dia)
{
    static const QStringList semLinha{QStringLiteral("DT"), QStringLiteral("OPNF"), QStringLiteral("Can-O"),
                                      QStringLiteral("Can-S"), QStringLiteral("AT")};
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC420(ecf, dia));
    for (const auto& r : t.Linhas) {
        const QString descricao = SpedTxt(r[0]).trimmed();
        // Totalizers in semLinha are not written.
        if (semLinha.contains(descricao))
            continue;
        // A taxed totalizer ("01T1800") names its rate's position in the printer.
        const QString posicao = descricao.indexOf(u'T') == 2 ? descricao.left(2) : QString();
        Adiciona(QStringLiteral("C420"), {descricao, SpedTxt(r[1]), posicao, QString()});
    }
}

void TSpedFiscalHandle::GeraRegistroC460(int ecf, const QDate& dia)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC460(ecf, dia));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        const QString cupom = SpedTxt(c("VD_CUPOM")).trimmed();
        // A cancelled coupon keeps only its number and situation "02", and its items are not
        // written.
        if (SpedTxt(c("VD_CANCELADA")).trimmed() == QLatin1String("1")) {
            Adiciona(QStringLiteral("C460"), {QStringLiteral("2D"), QStringLiteral("02"), cupom, QString(), QString(),
                                              QString(), QString(), QString(), QString()});
            continue;
        }
        const TKxDecimal valor = Dec(c("VD_VALOR"));
        Adiciona(QStringLiteral("C460"),
                 {QStringLiteral("2D"), QStringLiteral("00"), cupom, SpedDataTexto(Data(c("VD_DATA"))),
                  SpedTxt(c("VD_VALOR")), Arred2(valor * m_p.AliquotaPis / kSpedCem),
                  Arred2(valor * m_p.AliquotaCofins / kSpedCem), QString(), QString()});
        // Each valid coupon is followed by its items.
        GeraRegistroC470(int(Dec(c("VD_CODIGO")).Units()));
    }
}

void TSpedFiscalHandle::GeraRegistroC470(int venda)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC470(venda));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return r[t.Coluna(nome)]; };
        // The item's situation code gives the CST, the CFOP and the rate through the three helpers
        // above.
        const QString situacao = SpedTxt(c("SITUACAOPDV")).trimmed();
        const TKxDecimal total = Dec(c("VI_TOTAL"));
        Adiciona(QStringLiteral("C470"),
                 {SpedTxt(c("VI_PRODUTO")).trimmed(), SpedTxt(c("VI_QTDE")), QString(),
                  SpedTxt(c("FK_UNIDADEVENDA")).trimmed(), SpedTxt(c("VI_TOTAL")), CstPorSituacao(situacao),
                  CfopPorSituacao(situacao), SpedVoz(AliquotaPorSituacao(situacao)),
                  Arred2(total * m_p.AliquotaPis / kSpedCem), Arred2(total * m_p.AliquotaCofins / kSpedCem)});
    }
}

void TSpedFiscalHandle::GeraRegistroC490(int ecf, const QDate& dia)
{
    const TTabela t = Le(TSpedFiscalDAO::GetSqlC490(ecf, dia));
    for (const auto& r : t.Linhas) {
        const QString situacao = SpedTxt(r[0]).trimmed();
        const QString aliquota = AliquotaPorSituacao(situacao);
        const TKxDecimal total = Dec(r[1]);
        // Only a situation with digits is taxed. Its whole amount is the ICMS base, and the tax is
        // amount × rate / 100. For example, 200 at "18,00" gives 36.
        const bool tributado = !OnlyDigits(situacao).isEmpty();
        TKxDecimal taxa;
        // The rate text uses a comma, so the comma becomes a point before parsing. An empty or odd
        // rate gives a zero tax.
        if (!TKxDecimal::TryParse(QString(aliquota).replace(u',', u'.'), &taxa))
            taxa = TKxDecimal();
        Adiciona(QStringLiteral("C490"),
                 {CstPorSituacao(situacao), CfopPorSituacao(situacao), aliquota, SpedTxt(r[1]),
                  tributado ? SpedTxt(r[1]) : QStringLiteral("0"),
                  tributado ? Arred2(total * taxa / kSpedCem) : QStringLiteral("0"), QString()});
    }
}

// ---------------------------------------------------------------- block 0 of the printers' items

void TSpedFiscalHandle::GeraRegistro0190ECF()
{
    const TTabela t = Le(TSpedFiscalDAO::GetSql0190ECF(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const QString unidade = SpedTxt(r[0]).trimmed();
        // Units already described by 0190 are skipped. This set is shared with GeraRegistro0190,
        // so no unit is written twice.
        if (unidade.isEmpty() || m_unidDescritas.contains(unidade.toUpper()))
            continue;
        m_unidDescritas.insert(unidade.toUpper());
        Adiciona(QStringLiteral("0190"), {unidade, unidade});
    }
}

void TSpedFiscalHandle::GeraRegistro0200ECF()
{
    const TTabela t = Le(TSpedFiscalDAO::GetSql0200ECF(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* nome) { return SpedTxt(r[t.Coluna(nome)]); };
        const QString produto = c("VI_PRODUTO").trimmed();
        // Items already written by 0200 are skipped. Printer-only items take type "01" and their
        // sale unit.
        if (produto.isEmpty() || m_prodDescritos.contains(produto.toUpper()))
            continue;
        m_prodDescritos.insert(produto.toUpper());
        QString descricao = c("DESCRICAO");
        descricao.remove(QLatin1String("\r\n"));
        Adiciona(QStringLiteral("0200"), {produto, SpedLivre(descricao).trimmed(), QString(), QString(),
                                          c("FK_UNIDADEVENDA").trimmed(), QStringLiteral("01"),
                                          c("CLASSIFICACAO").trimmed(), QString(), QString(), QString(), QString(),
                                          OnlyDigits(c("CEST"))});
    }
}

void TSpedFiscalHandle::GeraRegistroC990()
{
    KxWaitShow(QStringLiteral("Registro [C990] Encerramento Bloco C"));
    // Fiscal-printer records of the assessment file stand in only where the
    // company's own printers gave none: both would declare the same days twice.
    if (m_contadores.value(QStringLiteral("C400")) == 0)
        for (const QString& l : std::as_const(m_copiaC))
            AdicionaLinha(l);
    // Puts the carrier lines gathered in C160 at the placeholder's place, in the order they were
    // found, inside block 0.
    const int marcador = m_linhas.indexOf(MarcadorTransportadoras);
    if (marcador >= 0) {
        m_linhas.removeAt(marcador);
        for (int i = 0; i < m_linhasTransportadoras.size(); ++i)
            m_linhas.insert(marcador + i, m_linhasTransportadoras[i]);
    }
    // The block's count plus one for this closing line. For example, C001 and ten records give
    // "|C990|12|".
    AdicionaLinha(QStringLiteral("|C990|%1|").arg(m_totalBloco.value(u'C') + 1));
}

// ---------------------------------------------------------------- block B

void TSpedFiscalHandle::GeraBlocoB()
{
    // The ISS book of the Distrito Federal: every file of the layouts that
    // have it opens and closes the block; nothing of it is kept here.
    if (!TSpedFiscalLeiaute::Escreve(QStringLiteral("B001"), m_ano))
        return;
    // The fixed counts "|B990|2|" are B001 and B990 themselves.
    AdicionaLinha(QStringLiteral("|B001|1|"));
    AdicionaLinha(QStringLiteral("|B990|2|"));
}

// ---------------------------------------------------------------- block D

void TSpedFiscalHandle::GeraBlocoD()
{
    KxWaitShow(QStringLiteral("Registro [D001] Documentos Fiscais"));
    const TTabela& t = m_fretes;
    // Indicator "1" means no freight bill, and "0" means some follow.
    AdicionaLinha(t.Linhas.isEmpty() ? QStringLiteral("|D001|1|") : QStringLiteral("|D001|0|"));
    for (const auto& r : t.Linhas) {
        const auto c = [&](const char* n) { return SpedTxt(r[t.Coluna(n)]); };
        const auto v = [&](const char* n) { return SpedVoz(Curto(Dec(r[t.Coluna(n)]))); };
        Adiciona(QStringLiteral("D100"),
                 {QStringLiteral("0"), QStringLiteral("1"), c("PK_CLIFOR").trimmed(),
                  c("MODELODOCTO").trimmed().rightJustified(2, u'0'), QStringLiteral("00"), c("SERIE").trimmed(),
                  QString(), c("NUMERO").trimmed(), c("ID_NFE").trimmed(), SpedDataTexto(Data(r[t.Coluna("DATAEMISSAO")])),
                  SpedDataTexto(Data(r[t.Coluna("DATAENTRADA")])), QString(), QString(), v("TOTALGERAL"),
                  QStringLiteral("0"), QStringLiteral("1"), v("TOTALGERAL"), v("BASEICMS"), v("VLRICMS"),
                  QStringLiteral("0"), QString(), QString()});
        // Columns are taken by position: 0 is the CST, 1 the rate, 2 the CFOP, 3 the base (used
        // both as operation value and as base) and 4 the ICMS.
        const TTabela g = Le(TSpedFiscalDAO::GetSqlD190(int(Dec(r[t.Coluna("PK_PEDIDONOTA")]).Units())));
        for (const auto& x : g.Linhas) {
            const QString base = SpedVoz(Curto(Dec(x[3])));
            Adiciona(QStringLiteral("D190"), {SpedTxt(x[0]).trimmed(), SpedCfop(SpedTxt(x[2])), SpedVoz(Curto(Dec(x[1]))),
                                              base, base, SpedVoz(Curto(Dec(x[4]))), QStringLiteral("0"), QString()});
        }
    }
    KxWaitShow(QStringLiteral("Registro [D360] PIS e COFINS Totalizados no Dia"));
    // The count includes D001, the D100 and D190 lines, and this closing line.
    AdicionaLinha(QStringLiteral("|D990|%1|").arg(m_totalBloco.value(u'D') + 1));
}

// ---------------------------------------------------------------- block E

void TSpedFiscalHandle::GeraBlocoE()
{
    KxWaitShow(QStringLiteral("Registro [E001] Abertura Bloco E"));
    AdicionaLinha(QStringLiteral("|E001|0|"));
    KxWaitShow(QStringLiteral("Registro [E100] Período Apuração ICMS"));
    // The assessment file's ICMS assessment stands when it gives one; without
    // it the file's own notes give E100, E110 and E116.
    const bool copiaApuracao = std::any_of(m_copiaE.cbegin(), m_copiaE.cend(), [](const QString& l) {
        return l.startsWith(QLatin1String("|E100|")) || l.startsWith(QLatin1String("|E110|"));
    });
    // The program's own E100, E110 and E116 are written only when the copy has neither E100 nor
    // E110. Copied E1/E2 lines follow either way.
    if (!copiaApuracao)
        GeraApuracaoIcms();
    for (const QString& l : std::as_const(m_copiaE))
        AdicionaLinha(l);
    // The IPI assessment is always the program's own, because no E5 line is ever copied.
    GeraRegistroE500();
    KxWaitShow(QStringLiteral("Registro [E990]"));
    AdicionaLinha(QStringLiteral("|E990|%1|").arg(m_totalBloco.value(u'E') + 1));
}

TSpedFiscalHandle::TApuracaoIcms TSpedFiscalHandle::ApuracaoIcms(const QStringList& linhas,
                                                                 const TKxDecimal& saldoCredorAnterior)
{
    // Guia Prático EFD ICMS/IPI, registro E110: VL_TOT_DEBITOS sums VL_ICMS of
    // the analytic records of exits (CFOP 5, 6, 7, and 1605, the receipt of a
    // debit balance), VL_TOT_CREDITOS that of entries (CFOP 1, 2, 3, and 5605,
    // the transfer of a debit balance); C190 and D190 of the notes and freight
    // bills, C320 of the consumer-note summaries, C490 of the fiscal printers.
    // Field 06 (VL_ICMS) is the sixth after REG in all four.
    TKxDecimal debitos, creditos;
    for (const QString& l : linhas) {
        if (!(l.startsWith(QLatin1String("|C190|")) || l.startsWith(QLatin1String("|D190|")) ||
              l.startsWith(QLatin1String("|C320|")) || l.startsWith(QLatin1String("|C490|"))))
            continue;
        // "|C190|CST|CFOP|ALIQ|VL_OPR|VL_BC|VL_ICMS|" splits with an empty piece first, so the
        // CFOP is piece 3 and the ICMS piece 7.
        const QStringList c = l.split(u'|');
        const QString cfop = c.value(3);
        TKxDecimal icms;
        // Lines with no CFOP, or with an ICMS that does not parse, add nothing. Copied C490 lines
        // from C990 count here too.
        if (cfop.isEmpty() || !TKxDecimal::TryParse(QString(c.value(7)).replace(u',', u'.'), &icms))
            continue;
        const QChar d = cfop.at(0);
        // For example, "5102" is a debit and "1102" a credit. "1605" counts as a debit and "5605"
        // as a credit.
        const bool saida = (d == u'5' || d == u'6' || d == u'7') ? cfop != QLatin1String("5605")
                                                                  : cfop == QLatin1String("1605");
        (saida ? debitos : creditos) += icms;
    }
    TApuracaoIcms a;
    // Every amount is rounded to two places before the balance is taken.
    a.Debitos = RoundDecimals(debitos, 2);
    a.Creditos = RoundDecimals(creditos, 2);
    a.SaldoCredorAnterior = RoundDecimals(saldoCredorAnterior, 2);
    // No adjustment, reversal nor deduction is kept here: fields 03 to 05,
    // 07 to 09, 12 and 15 are zero. Field 11 is (02 + 03 + 04 + 05) minus
    // (06 + 07 + 08 + 09 + 10) when not negative; a negative one is the credit
    // carried, field 14; field 13 is field 11 less field 12.
    const TKxDecimal saldo = a.Debitos - a.Creditos - a.SaldoCredorAnterior;
    // For example, debits 1000, credits 600 and a carried credit of 100 leave 300 both as the
    // assessed balance and as the amount to pay.
    if (saldo.Sign() >= 0) {
        a.SaldoApurado = saldo;
        a.Recolher = saldo;
    } else {
        // With credits of 1200 instead, the balance is −300, so 1200 + 100 − 1000 = 300 is carried
        // out and nothing is to be paid.
        a.SaldoCredor = a.Creditos + a.SaldoCredorAnterior - a.Debitos;
    }
    return a;
}

std::optional<TKxDecimal> TSpedFiscalHandle::SaldoCredorTransportar(const QStringList& linhas)
{
    for (const QString& l : linhas) {
        if (!l.startsWith(QLatin1String("|E110|")))
            continue;
        // "|E110|02|...|14|15|": field 14 is the fourteenth piece.
        TKxDecimal saldo;
        const QString campo = l.split(u'|').value(14).trimmed();
        // An empty field 14 reads as a zero credit to carry.
        if (campo.isEmpty())
            return TKxDecimal(0, 2);
        // A field 14 that does not parse, or is negative, stops the generation before anything is
        // stored or written.
        if (!TKxDecimal::TryParse(QString(campo).replace(u',', u'.'), &saldo) || saldo.Sign() < 0)
            throw EKxError(QStringLiteral("-O saldo credor a transportar do registro E110 (\"%1\") não é um valor "
                                          "válido. Nenhum arquivo gerado.")
                               .arg(campo));
        return RoundDecimals(saldo, 2);
    }
    // No E110 line at all returns no value, and GravaComSaldo then stores nothing.
    return std::nullopt;
}

QDate TSpedFiscalHandle::VencimentoIcms(const QDate& dataFinal, int diaDoEstado)
{
    // The due day falls in the month after the period. A day from 1 to the month's last day less
    // one is kept; anything else becomes the last day. Example: in a 28-day month, 10 stays 10,
    // while 0 or 31 give 28.
    const QDate mes = dataFinal.addMonths(1);
    const int ultimo = mes.daysInMonth();
    const int dia = diaDoEstado >= 1 && diaDoEstado < ultimo ? diaDoEstado : ultimo;
    return QDate(mes.year(), mes.month(), dia);
}

void TSpedFiscalHandle::GeraApuracaoIcms()
{
    // Guia Prático EFD ICMS/IPI, versão 3.1.2 (10/11/2022), registers E110
    // and E116 (layout of Ato COTEPE/ICMS 44/2018 and later, the same fields
    // since 2009).
    Adiciona(QStringLiteral("E100"), {SpedDataTexto(m_p.DataInicial), SpedDataTexto(m_p.DataFinal)});
    // E100 is written just before E110 here, because a copied assessment replaces both.
    KxWaitShow(QStringLiteral("Registro [E110] Apuração do ICMS - Operações Próprias"));
    // Field 10 (VL_SLD_CREDOR_ANT) is the credit field 14 carried out of the
    // period before, as the file written for that period kept it.
    const TTabela anterior = Le(TSpedFiscalDAO::GetSqlSaldoCredorIcmsAnterior(m_p.Empresa, m_p.DataInicial));
    // No stored row means no credit carried in, so the carried credit is zero.
    const TKxDecimal saldoAnterior = anterior.Linhas.isEmpty() ? TKxDecimal(0, 2) : Dec(anterior.Linhas[0][0]);
    // ApuracaoIcms reads every line already built, so block C's and block D's analytic lines must
    // be in m_linhas by now.
    const TApuracaoIcms a = ApuracaoIcms(m_linhas, saldoAnterior);
    const auto f2 = [](const TKxDecimal& v) { return SpedVoz(Fixo(v, 2)); };
    const QString zero = QStringLiteral("0");
    // Fields 02, 06, 10, 11, 13 and 14 carry values, and the rest are zero.
    Adiciona(QStringLiteral("E110"), {f2(a.Debitos), zero, zero, zero, f2(a.Creditos), zero, zero, zero,
                                      f2(a.SaldoCredorAnterior), f2(a.SaldoApurado), zero, f2(a.Recolher),
                                      f2(a.SaldoCredor), zero});
    // Without ICMS to pay, E116 is not written.
    if (a.Recolher.Sign() <= 0)
        return;
    // The ICMS of the company's own operations (COD_OR "000", table 5.4) under
    // the revenue code of the company's state (COD_REC, required), due on the
    // state's day of the month after the period.
    const QString uf = SpedTxt(m_empresa.Linhas[0][m_empresa.Coluna("FK_UF")]).trimmed().toUpper();
    // The state row supplies the revenue code and the due day, and its name is used for the error
    // message.
    const TTabela estado = Le(TSpedFiscalDAO::GetSqlIcmsEstado(uf));
    const auto campo = [&](const char* nome) {
        return estado.Linhas.isEmpty() ? QVariant() : estado.Linhas[0][estado.Coluna(nome)];
    };
    // Typed on a register: no line break nor field separator reaches the file.
    const QString codigoReceita = SpedLivre(SpedTxt(campo("CODRECEITAICMS"))).trimmed();
    // A missing revenue code stops the generation, naming the state and the amount to pay.
    if (codigoReceita.isEmpty()) {
        const QString nome = SpedTxt(campo("ESTADO")).trimmed();
        throw EKxError(QStringLiteral("-O período tem ICMS a recolher (%1), mas o estado %2 não tem o código de "
                                      "receita do ICMS próprio (COD_REC do registro E116, obrigatório). Informe-o "
                                      "no cadastro de Estados (Tabelas Gerais > Estados), campo \"Cód. Receita "
                                      "ICMS (SPED)\". Nenhum arquivo gerado.")
                           .arg(f2(a.Recolher), nome.isEmpty() ? uf : uf + QStringLiteral(" (") + nome + u')'));
    }
    const QVariant dia = campo("DIAVENCTOICMS");
    // A missing due day is passed as 0, which makes VencimentoIcms use the last day of the month.
    // The reference field is the period's month and year.
    Adiciona(QStringLiteral("E116"),
             {QStringLiteral("000"), f2(a.Recolher),
              SpedDataTexto(VencimentoIcms(m_p.DataFinal, dia.isNull() ? 0 : dia.toInt())), codigoReceita,
              QString(), QString(), QString(), QString(), m_p.DataInicial.toString(QStringLiteral("MMyyyy"))});
}

void TSpedFiscalHandle::GeraRegistroE500()
{
    KxWaitShow(QStringLiteral("Registro [E500] Período Apuração IPI"));
    // The IPI period indicator comes straight from the parameters.
    Adiciona(QStringLiteral("E500"), {QString::number(m_p.ApuracaoIPI), SpedDataTexto(m_p.DataInicial), SpedDataTexto(m_p.DataFinal)});
    GeraRegistroE510();
    GeraRegistroE520();
}

void TSpedFiscalHandle::GeraRegistroE510()
{
    KxWaitShow(QStringLiteral("Registro [E510] Consolidação Valores IPI"));
    const TTabela t = Le(TSpedFiscalDAO::GetSqlE510(m_p.Empresa, m_p.DataInicial, m_p.DataFinal));
    TKxDecimal debitos, creditos;
    for (const auto& r : t.Linhas) {
        const QString cfop = SpedTxt(r[t.Coluna("FK_CFOP")]).trimmed();
        const TKxDecimal ipi = Dec(r[t.Coluna("VLRIPI")]);
        // CFOPs starting 5, 6 or 7 are debits, and every other CFOP is a credit.
        if (cfop.startsWith(u'5') || cfop.startsWith(u'6') || cfop.startsWith(u'7'))
            debitos += ipi;
        else
            creditos += ipi;
        Adiciona(QStringLiteral("E510"), {cfop, SpedTxt(r[t.Coluna("CST_IPI")]), SpedVoz(Fixo(Dec(r[t.Coluna("VALORCONTABIL")]), 2)),
                                          SpedVoz(Fixo(Dec(r[t.Coluna("BASEIPI")]), 2)), SpedVoz(Fixo(ipi, 2))});
    }
    // Kept for E520.
    m_ipiDebitos = debitos;
    m_ipiCreditos = creditos;
}

void TSpedFiscalHandle::GeraRegistroE520()
{
    KxWaitShow(QStringLiteral("Registro [E520] Apuração IPI"));
    const TTabela s = Le(TSpedFiscalDAO::GetSqlSaldoIPIAnterior(m_p.DataInicial));
    // A stored balance from the month before wins over the one typed in the parameters.
    const TKxDecimal anterior = s.Linhas.isEmpty() ? m_p.SaldoAnteriorIPI : Dec(s.Linhas[0][0]);
    // Both sides add up: debits are the notes' IPI plus other debits, and credits are the balance
    // before, the notes' credits and other credits. For example, 100 before, 500 debits and 300
    // credits leave 100 to pay and nothing carried.
    const TKxDecimal debito = m_ipiDebitos + m_p.OutrosDebitosIPI;
    const TKxDecimal credito = anterior + m_ipiCreditos + m_p.OutrosCreditosIPI;
    const TKxDecimal zero;
    const auto f2 = [](const TKxDecimal& v) { return SpedVoz(Fixo(v, 2)); };
    Adiciona(QStringLiteral("E520"), {f2(anterior), f2(m_ipiDebitos), f2(m_ipiCreditos), f2(m_p.OutrosDebitosIPI),
                                      f2(m_p.OutrosCreditosIPI), f2(debito < credito ? credito - debito : zero),
                                      f2(debito >= credito ? debito - credito : zero)});
    KxWaitShow(QStringLiteral("Registro [E530] Ajustes Apuração IPI"));
    // One adjustment per amount entered: other debits ("0"), other credits ("1").
    const std::pair<QString, TKxDecimal> ajustes[] = {{QStringLiteral("0"), m_p.OutrosDebitosIPI},
                                                      {QStringLiteral("1"), m_p.OutrosCreditosIPI}};
    // A zero amount gives no E530, so a period without typed adjustments writes none.
    for (const auto& [indicador, valor] : ajustes)
        if (!valor.IsZero())
            Adiciona(QStringLiteral("E530"), {indicador, f2(valor), m_p.CodigoAjusteIPI, QStringLiteral("9"), QString(),
                                              SpedLivre(m_p.DescricaoAjusteIPI)});
}

// ---------------------------------------------------------------- blocks G, H, K, 1

void TSpedFiscalHandle::GeraBlocoG()
{
    KxWaitShow(QStringLiteral("Registro [G001]"));
    // Indicator "0" is used only when the assessment file gave G1 lines, which are copied as they
    // stand.
    AdicionaLinha(m_copiaG.isEmpty() ? QStringLiteral("|G001|1|") : QStringLiteral("|G001|0|"));
    for (const QString& l : std::as_const(m_copiaG))
        AdicionaLinha(l);
    KxWaitShow(QStringLiteral("Registro [G990]"));
    AdicionaLinha(QStringLiteral("|G990|%1|").arg(m_totalBloco.value(u'G') + 1));
}

void TSpedFiscalHandle::CalculaInventario()
{
    m_inventario.clear();
    m_estoquePositivo = false;
    // The stock is read as of the inventory date.
    const TTabela t = Le(TSpedFiscalDAO::GetSqlH010(m_p.Empresa, m_dataInventario));
    const int cProduto = t.Coluna("FK_PRODUTO"), cCliFor = t.Coluna("CLIFOR"), cSaldo = t.Coluna("SALDO"),
              cPreco = t.Coluna("PRECOUNIT"), cCusto = t.Coluna("PRECOCUSTO"), cUnid = t.Coluna("FK_UNIDADEFISICA"),
              cPosse = t.Coluna("POSSEPRODUTO");
    KxWaitShow(QStringLiteral("Registro [H010] Inventário"), int(t.Linhas.size()));
    for (int r = 0; r < t.Linhas.size(); ++r) {
        const auto& l = t.Linhas[r];
        KxWaitStep();
        const QString produto = SpedTxt(l[cProduto]).trimmed();
        const qint64 parte = Dec(l[cCliFor]).Units();
        // A row starts a new item when its product or its party differs from the previous row. A
        // pair that reappears later starts a second item.
        const bool inicio = m_inventario.isEmpty() || r == 0 ||
                            SpedTxt(t.Linhas[r - 1][cProduto]).trimmed() != produto ||
                            Dec(t.Linhas[r - 1][cCliFor]).Units() != parte;
        if (inicio) {
            TItemInventario item;
            item.Produto = produto;
            item.Unidade = SpedTxt(l[cUnid]).trimmed();
            item.Posse = int(Dec(l[cPosse]).Units());
            // The holder's code is kept only when Posse is nonzero. Block 0 then describes that
            // party.
            item.Participante = item.Posse != 0 ? QString::number(parte) : QString();
            m_inventario << item;
        }
        TItemInventario& item = m_inventario.last();
        const TKxDecimal saldo = Dec(l[cSaldo]);
        // Only positive balances are added. A positive balance on an item with Posse 0 allows H010
        // lines to be written.
        if (saldo.Sign() > 0) {
            item.Quantidade += saldo;
            if (item.Posse == 0)
                m_estoquePositivo = true;
        }
        // A zero sale price falls back to the cost price. Any positive price overrides the
        // previous one, so the last positive row of the item wins.
        TKxDecimal preco = Dec(l[cPreco]);
        if (preco.IsZero())
            preco = Dec(l[cCusto]);
        if (preco.Sign() > 0)
            item.Unitario = preco;
    }
}

void TSpedFiscalHandle::GeraBlocoH()
{
    KxWaitShow(QStringLiteral("Registro [H001]"));
    if (!m_p.GeraInventario) {
        AdicionaLinha(QStringLiteral("|H001|1|"));
    } else {
        AdicionaLinha(QStringLiteral("|H001|0|"));
        KxWaitShow(QStringLiteral("Registro [H005] Totais do Inventário"));
        // H005 is written first with a zero total, and its position is kept so the line can be
        // rewritten once the items are summed.
        const int posicaoH005 = m_linhas.size();
        Adiciona(QStringLiteral("H005"), {SpedDataTexto(m_dataInventario), QStringLiteral("0"), m_p.MotivoInventario});
        // Without positive stock of its own, the file keeps H005 with a zero total and no H010.
        if (m_estoquePositivo) {
            TKxDecimal total;
            for (const TItemInventario& item : std::as_const(m_inventario)) {
                const TKxDecimal quantidade = RoundDecimals(item.Quantidade, 3);
                // An item whose quantity rounds to zero is written with a zero unit price and zero
                // value.
                const TKxDecimal unitario = quantidade.IsZero() ? TKxDecimal() : RoundDecimals(item.Unitario, 6);
                // For example, 2,500 × 4,123456 = 10,30864, which rounds to 10,31. That rounded
                // value is added to the H005 total.
                const TKxDecimal valor = RoundDecimals(quantidade * unitario, 2);
                total += valor;
                Adiciona(QStringLiteral("H010"),
                         {item.Produto, item.Unidade, SpedVoz(Fixo(quantidade, 3)),
                          quantidade.IsZero() ? QStringLiteral("0") : SpedVoz(Fixo(unitario, 6)), SpedVoz(Fixo(valor, 2)),
                          QString::number(item.Posse), item.Participante, QString(), m_p.ContaContabil,
                          SpedVoz(Fixo(valor, 2))});
            }
            // The rewrite keeps the line's type, so the counters stay right.
            m_linhas[posicaoH005] = QStringLiteral("|H005|%1|%2|%3|")
                                        .arg(SpedDataTexto(m_dataInventario), SpedVoz(Fixo(total, 2)), m_p.MotivoInventario);
        }
    }
    KxWaitShow(QStringLiteral("Registro [H990]"));
    // The count includes H001, H005, the H010 lines and this closing line.
    AdicionaLinha(QStringLiteral("|H990|%1|").arg(m_totalBloco.value(u'H') + 1));
}

void TSpedFiscalHandle::GeraBlocosK1()
{
    // Block K is always declared empty, with the fixed count 2.
    AdicionaLinha(QStringLiteral("|K001|1|"));
    AdicionaLinha(QStringLiteral("|K990|2|"));
    KxWaitShow(QStringLiteral("Registro [1001]"));
    if (TSpedFiscalLeiaute::Escreve(QStringLiteral("1010"), m_ano)) {
        // Register 1010 answers "N" to every record of block 1 this program
        // does not keep (exports, fuel, utilities, GIAF of Minas Gerais...).
        AdicionaLinha(QStringLiteral("|1001|0|"));
        // Every one of 1010's thirteen answers is "N".
        Adiciona(QStringLiteral("1010"), QStringList(13, QStringLiteral("N")));
        KxWaitShow(QStringLiteral("Registro [1990]"));
        // A count of 3 covers 1001, 1010 and 1990.
        AdicionaLinha(QStringLiteral("|1990|3|"));
        return;
    }
    AdicionaLinha(QStringLiteral("|1001|1|"));
    KxWaitShow(QStringLiteral("Registro [1990]"));
    AdicionaLinha(QStringLiteral("|1990|2|"));
}

// ---------------------------------------------------------------- block 9 and the file

void TSpedFiscalHandle::GeraBloco9()
{
    KxWaitShow(QStringLiteral("Registro [9001]"));
    AdicionaLinha(QStringLiteral("|9001|0|"));
    KxWaitShow(QStringLiteral("Registro [9900]"));
    // Guia Prático, registro 9900: one line for each record type the file
    // holds, with its count, block 9's own included; a type the file lacks
    // has no line.
    static const char* const ordem[] = {
        "0000", "0001", "0005", "0015", "0100", "0150", "0175", "0190", "0200", "0205", "0220", "0400", "0450",
        "0460", "0990", "B001", "B990", "C001", "C100", "C105", "C110", "C111", "C112", "C113", "C114", "C120",
        "C130", "C140", "C141", "C160", "C170", "C172", "C176", "C177", "C178", "C179", "C190", "C195", "C197",
        "C300", "C310", "C320", "C321", "C350", "C370", "C390", "C400", "C405", "C410", "C420", "C425", "C460",
        "C470", "C490", "C990", "D001", "D100", "D190", "D360", "D990", "E001", "E100", "E110", "E111", "E112",
        "E116", "E200", "E210", "E220", "E230", "E250", "E500", "E510", "E520", "E530", "E990", "G001", "G110",
        "G125", "G126", "G130", "G140", "G990", "H001", "H005", "H010", "H990", "K001", "K990", "1001", "1010",
        "1990", "9001"};
    QStringList tipos;
    // Types appear in the file's record order, and only those with at least one line.
    for (const char* f : ordem) {
        const QString tipo = QString::fromLatin1(f);
        if (m_contadores.value(tipo) > 0)
            tipos << tipo;
    }
    // Record types copied from the assessment file that the list lacks go
    // before their block's closing record.
    QStringList extras;
    // Copied types missing from ordem are collected and sorted. Block 9's own types are left out.
    for (auto it = m_contadores.constBegin(); it != m_contadores.constEnd(); ++it)
        if (it.value() > 0 && !tipos.contains(it.key()) && !it.key().startsWith(u'9'))
            extras << it.key();
    std::sort(extras.begin(), extras.end());
    for (const QString& e : std::as_const(extras)) {
        const qsizetype fecho = tipos.indexOf(e.left(1) + QStringLiteral("990"));
        // Each extra goes just before its block's closing type. Because they are inserted in
        // sorted order, "E113" and "E115" end up as E113, E115, E990. A type whose block has no
        // closing line goes before 9001.
        tipos.insert(fecho >= 0 ? fecho : tipos.indexOf(QStringLiteral("9001")), e);
    }
    tipos << QStringLiteral("9900") << QStringLiteral("9990") << QStringLiteral("9999");
    // One 9900 line per type listed, counting 9900, 9990 and 9999 themselves.
    const int total9900 = int(tipos.size());
    for (const QString& tipo : std::as_const(tipos)) {
        int quantidade = m_contadores.value(tipo);
        if (tipo == QLatin1String("9900"))
            quantidade = total9900;
        else if (tipo == QLatin1String("9990") || tipo == QLatin1String("9999"))
            quantidade = 1;
        Adiciona(QStringLiteral("9900"), {tipo, QString::number(quantidade)});
    }
    KxWaitShow(QStringLiteral("Registro [9990]"));
    // Block 9 holds 9001, the 9900 lines, 9990 and 9999, which gives the total plus three.
    AdicionaLinha(QStringLiteral("|9990|%1|").arg(total9900 + 3));
    KxWaitShow(QStringLiteral("Registro [9999]"));
    // Only now is block 0 complete, including the carriers added during C160.
    const int marcador = m_linhas.indexOf(Marcador0990);
    if (marcador >= 0)
        m_linhas[marcador] = QStringLiteral("|0990|%1|").arg(m_totalBloco.value(u'0'));
    // The line count includes the carriers spliced in and this last line.
    AdicionaLinha(QStringLiteral("|9999|%1|").arg(m_linhas.size() + 1));
}

void TSpedFiscalHandle::GravaComSaldo()
{
    // Field 14 is read from the finished file, whether the E110 is the program's own or a copied
    // one.
    const std::optional<TKxDecimal> saldo = SaldoCredorTransportar(m_linhas);
    // Storing the carried credit and writing the file run inside the same kxsql::Grava call.
    kxsql::Grava(GetDefaultConnection(), [&] {
        if (saldo) {
            const TSqlComando c = TSpedFiscalDAO::GetSqlGravaSaldoCredorIcms(
                m_p.Empresa, m_p.DataInicial, m_p.DataFinal, saldo->Rescaled(2).ToString());
            kxsql::Exec(GetDefaultConnection(), c.Sql, c.Params);
        }
        Grava();
    });
}

void TSpedFiscalHandle::Grava()
{
    QByteArray bytes;
    // Each line is encoded as CP1252 and ended with CRLF, the last line included.
    for (const QString& l : std::as_const(m_linhas)) {
        bytes += KxCp1252Encode(l);
        bytes += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the destination only on commit, so a
    // failed write leaves an existing file as it was.
    QSaveFile f(m_p.ArquivoDestino);
    if (!f.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(m_p.ArquivoDestino, f.errorString()));
    f.write(bytes);
    if (!f.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(m_p.ArquivoDestino, f.errorString()));
}
