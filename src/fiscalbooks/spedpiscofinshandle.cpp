#include "spedpiscofinshandle.h"

#include "spedpiscofinsescritor.h"
#include "spedvalores.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

namespace {

using spedvalores::Dec;
using spedvalores::Data;

QString Texto(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>().ToString();
    return v.toString();
}

// A text read as an integer; raises with the text when it is not one.
int Inteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

QString DoisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool CstPisCofinsValida(int n)
{
    return (n >= 1 && n <= 9) || (n >= 49 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75) || n == 98 ||
           n == 99;
}

QString CstContribuicao(const QString& texto, const QString& mensagem)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok || !CstPisCofinsValida(n))
        throw EKxError(mensagem);
    return DoisDigitos(n);
}

// IBGE code of a municipality as the file takes it: its digits as an integer.
qint64 CodigoMunicipio(const QString& codibge)
{
    const QString d = OnlyDigits(codibge);
    return d.isEmpty() ? 0 : d.toLongLong();
}

const QString kMsgCstPis = QStringLiteral("Não definida a CST de PIS em algum documento. Verifique.");
const QString kMsgCstCofins = QStringLiteral("Não definida a CST de COFINS em algum documento. Verifique.");

} // namespace

int TSpedPisCofinsHandle::TTabela::Coluna(const char* nome) const
{
    const auto it = Colunas.constFind(QString::fromLatin1(nome));
    if (it == Colunas.constEnd())
        throw EKxError(QStringLiteral("Coluna %1 ausente na consulta da EFD-Contribuições.").arg(QLatin1String(nome)));
    return it.value();
}

TSpedPisCofinsHandle::TSpedPisCofinsHandle() = default;
TSpedPisCofinsHandle::~TSpedPisCofinsHandle() = default;

// ---------------------------------------------------------------- codes

QString TSpedPisCofinsHandle::CstPis(const QString& texto)
{
    return CstContribuicao(texto, kMsgCstPis);
}

QString TSpedPisCofinsHandle::CstCofins(const QString& texto)
{
    return CstContribuicao(texto, kMsgCstCofins);
}

QString TSpedPisCofinsHandle::CstIcms(int codigo)
{
    static const int tributacoes[] = {0, 10, 20, 30, 40, 41, 50, 51, 60, 70, 90};
    static const int simples[] = {101, 102, 103, 201, 202, 203, 300, 400, 500, 900};
    bool valido = false;
    for (int t : tributacoes)
        for (int origem : {0, 100, 200})
            valido = valido || codigo == t + origem;
    for (int s : simples)
        valido = valido || codigo == s;
    return valido ? QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')) : QString();
}

QString TSpedPisCofinsHandle::CstIpi(int codigo)
{
    const bool valido = (codigo >= 0 && codigo <= 5) || (codigo >= 49 && codigo <= 55) || codigo == 99;
    return valido ? DoisDigitos(codigo) : QStringLiteral("00");
}

QString TSpedPisCofinsHandle::LimpaTexto(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("  "), QString());
    t.remove(u'|');
    t.replace(QLatin1String("\r\n"), QString());
    return t;
}

QString TSpedPisCofinsHandle::CodIncTrib(int regime)
{
    return QString::number(qBound(0, regime, 2) + 1);
}

// ---------------------------------------------------------------- plumbing

TSpedPisCofinsHandle::TTabela TSpedPisCofinsHandle::Le(const TSqlComando& comando) const
{
    if (AoConsultar)
        AoConsultar(comando);
    TTabela tabela;
    spedvalores::LeLinhas(comando, tabela.Colunas, tabela.Linhas);
    return tabela;
}

void TSpedPisCofinsHandle::CarregaEmpresa(int empresa)
{
    m_empresa = Le(TSpedPisCofinsDao::SqlEmpresa(empresa));
    if (m_empresa.Linhas.isEmpty())
        throw EKxError(QStringLiteral("-Empresa %1 não encontrada.").arg(empresa));
    m_dao.EmpresaCorrente = empresa;
}

QString TSpedPisCofinsHandle::E(const char* coluna) const
{
    return Texto(m_empresa.V(0, coluna));
}

// ---------------------------------------------------------------- run

void TSpedPisCofinsHandle::GeraArquivo(const QString& fileName, const QDate& dataFinal, const QDate& dataInicial)
{
    DataInicial = dataInicial;
    DataFinal = dataFinal;
    m_escritor = std::make_unique<TSpedPisCofinsEscritor>();
    m_escritor->DataInicial = DataInicial;
    m_escritor->DataFinal = DataFinal;
    m_escritor->Arquivo = fileName;
    m_escritor->SemDados(u'D', true);
    m_escritor->SemDados(u'F', true);
    m_escritor->SemDados(u'1', true);
    m_escritor->SemDados(u'A', false);
    m_escritor->IniciaGeracao();

    TKxWaitGuard espera(QStringLiteral("Gerando arquivo, aguarde..."));
    // Every statement of the run reads one consistent picture.
    GetDefaultConnection()->RunInTransaction(
        [&](TFbTransaction&) {
            CarregaEmpresa(EmpresaSessao);
            PreencheRegistro0000();
            m_unidades = Le(TSpedPisCofinsDao::SqlUnidades());
            m_produtos = Le(TSpedPisCofinsDao::SqlProdutos());
            m_naturezas = Le(TSpedPisCofinsDao::SqlNaturezas());
            const TTabela empresas = Le(TSpedPisCofinsDao::SqlEmpresas(EmpresaSessao));
            QVector<int> chaves;
            for (int i = 0; i < empresas.Linhas.size(); ++i)
                chaves << empresas.V(i, "PK_EMPRESAS").toInt();

            for (int e : std::as_const(chaves)) {
                CarregaEmpresa(e);
                PreencheRegistro0140();
            }
            m_escritor->EscreveBloco(u'0');
            for (int e : std::as_const(chaves)) {
                CarregaEmpresa(e);
                GeraBlocoA();
            }
            m_escritor->EscreveBloco(u'A');
            for (int e : std::as_const(chaves)) {
                CarregaEmpresa(e);
                GeraBlocoC();
            }
            m_escritor->EscreveBloco(u'C');
            for (int e : std::as_const(chaves)) {
                CarregaEmpresa(e);
                GeraBlocoD();
            }
            m_escritor->EscreveBloco(u'D');
            GeraBlocoM();
        },
        true);
    m_escritor->Conclui();
}

// ---------------------------------------------------------------- block 0

void TSpedPisCofinsHandle::PreencheRegistro0000()
{
    const QString codibge = OnlyDigits(E("CODIBGE"));
    if (codibge.isEmpty())
        throw EKxError(QStringLiteral("-A empresa %1 não tem o código IBGE do município: informe-o no cadastro do "
                                      "município para gerar o arquivo.")
                           .arg(E("PK_EMPRESAS")));
    const qint64 codMun = codibge.toLongLong();
    m_escritor->Registro0000()
        .Txt(m_escritor->Versao())
        .Txt(QStringLiteral("0"))
        .Txt(QStringLiteral("0"))
        .Txt(QString())
        .Data(DataInicial)
        .Data(DataFinal)
        .Txt(E("NOMEEMPRESA"))
        .Txt(OnlyDigits(E("CNPJ")))
        .Txt(E("FK_UF"))
        .Int(codMun)
        .Txt(QString())
        .Txt(QStringLiteral("00"))
        .Txt(QStringLiteral("1"));
    m_escritor->Adiciona(u'0', QStringLiteral("0100"))
        .Txt(E("CONTADOR"))
        .Txt(OnlyDigits(E("CPFCONTADOR")))
        .Txt(E("CRCCONTADOR"))
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Txt(QString())
        .Int(codMun);
    // Appropriation of credits only outside the cumulative regime; the
    // cumulative regime's indicator only in it.
    const QString incidencia = CodIncTrib(RegimeApuracao);
    m_escritor->Adiciona(u'0', QStringLiteral("0110"))
        .Txt(incidencia)
        .Txt(incidencia == QLatin1String("2") ? QString() : QStringLiteral("1"))
        .Txt(QStringLiteral("1"))
        .Txt(incidencia == QLatin1String("2") ? QStringLiteral("1") : QString());
}

void TSpedPisCofinsHandle::PreencheRegistro0140()
{
    TRegistroEfd& r = m_escritor->Adiciona(u'0', QStringLiteral("0140"));
    r.Txt(E("PK_EMPRESAS"))
        .Txt(E("NOMEEMPRESA"))
        .Txt(OnlyDigits(E("CNPJ")))
        .Txt(E("FK_UF"))
        .Txt(OnlyDigits(E("IE")))
        .Int(CodigoMunicipio(E("CODIBGE")))
        .Txt(E("CCM"))
        .Txt(QString());
    PreencheParticipantes(r);
    PreencheUnidades(r);
    PreencheProdutos(r);
    PreencheNaturezas(r);
}

void TSpedPisCofinsHandle::PreencheParticipantes(TRegistroEfd& r0140)
{
    const TTabela t = Le(m_dao.SqlParticipantes(DataFinal, DataInicial));
    for (int i = 0; i < t.Linhas.size(); ++i) {
        const QString pais = Texto(t.V(i, "FK_PAIS")).trimmed();
        const QString tipo = Texto(t.V(i, "TIPOPESSOA")).trimmed();
        const QString documento = OnlyDigits(Texto(t.V(i, "CPF")));
        const QString suframa = Texto(t.V(i, "CODIGOSUFRAMA")).trimmed();
        r0140.Filho(QStringLiteral("0150"))
            .Txt(Texto(t.V(i, "PK_CLIFOR")))
            .Txt(Texto(t.V(i, "NOME")))
            .Txt(pais.isEmpty() ? QStringLiteral("1058") : pais)
            .Txt(tipo == QLatin1String("J") ? documento : QString())
            .Txt(tipo == QLatin1String("F") ? documento : QString())
            .Txt(OnlyDigits(Texto(t.V(i, "RG"))))
            .Int(CodigoMunicipio(Texto(t.V(i, "CODIBGE"))))
            .Txt(suframa.isEmpty() ? QString() : PadLeft(suframa, 9, u'0'))
            .Txt(Texto(t.V(i, "ENDERECO")))
            .Txt(Texto(t.V(i, "NUMERO")))
            .Txt(Texto(t.V(i, "COMPLEMENTO")))
            .Txt(Texto(t.V(i, "BAIRRO")));
    }
}

void TSpedPisCofinsHandle::PreencheUnidades(TRegistroEfd& r0140)
{
    for (int i = 0; i < m_unidades.Linhas.size(); ++i)
        r0140.Filho(QStringLiteral("0190"))
            .Txt(Texto(m_unidades.V(i, "PK_UNIDADEFISICA")))
            .Txt(Texto(m_unidades.V(i, "DESCRICAO")));
}

void TSpedPisCofinsHandle::PreencheProdutos(TRegistroEfd& r0140)
{
    for (int i = 0; i < m_produtos.Linhas.size(); ++i) {
        QString descricao = Texto(m_produtos.V(i, "DESCRICAO"));
        descricao.remove(QStringLiteral("\r\n"));
        r0140.Filho(QStringLiteral("0200"))
            .Txt(Texto(m_produtos.V(i, "PK_PRODUTO")))
            .Txt(LimpaTexto(descricao.left(100)))
            .Txt(QString())
            .Txt(QString())
            .Txt(Texto(m_produtos.V(i, "FK_UNIDADEVENDA")))
            .Txt(QStringLiteral("00"))
            .Txt(LimpaTexto(Texto(m_produtos.V(i, "CLASSIFICACAO"))).left(8))
            .Txt(QString())
            .Txt(QString())
            .Txt(QString())
            .Vl(TKxDecimal());
    }
}

void TSpedPisCofinsHandle::PreencheNaturezas(TRegistroEfd& r0140)
{
    for (int i = 0; i < m_naturezas.Linhas.size(); ++i)
        r0140.Filho(QStringLiteral("0400"))
            .Txt(Texto(m_naturezas.V(i, "PK_OPERNOTA")))
            .Txt(Texto(m_naturezas.V(i, "DESCRICAO")));
}

// ---------------------------------------------------------------- block A

void TSpedPisCofinsHandle::GeraBlocoA()
{
    TRegistroEfd& a010 = m_escritor->Adiciona(u'A', QStringLiteral("A010")).Txt(OnlyDigits(E("CNPJ")));
    PreencheNotasServico(a010);
}

void TSpedPisCofinsHandle::PreencheNotasServico(TRegistroEfd& a010)
{
    const TTabela t = Le(m_dao.SqlNotasServico(DataFinal, DataInicial));
    for (int i = 0; i < t.Linhas.size(); ++i) {
        const int nota = t.V(i, "PK_PEDIDONOTA").toInt();
        QString numero = Texto(t.V(i, "NUMERONFE")).trimmed();
        if (numero.isEmpty())
            numero = Texto(t.V(i, "NUMERO")).trimmed();
        if (numero.isEmpty())
            numero = QStringLiteral("SN");
        TRegistroEfd& a100 = a010.Filho(QStringLiteral("A100"));
        a100.Txt(QStringLiteral("1")).Txt(QStringLiteral("0")).Txt(Texto(t.V(i, "FK_CLIFOR")));
        const bool cancelada = t.V(i, "FK_NOTASAIDASTATUS").toInt() == 4;
        a100.Txt(cancelada ? QStringLiteral("02") : QStringLiteral("00")).Txt(QString()).Txt(QString()).Txt(numero);
        if (cancelada) {
            for (int c = 0; c < 13; ++c)
                a100.Txt(QString());
            continue;
        }
        const QDate emissao = Data(t.V(i, "DATAEMISSAO"));
        a100.Txt(QString())
            .Data(emissao)
            .Data(emissao)
            .Vl(Dec(t.V(i, "TOTALGERAL")))
            .Txt(QStringLiteral("1"))
            .Vl(TKxDecimal())
            .Vl(Dec(t.V(i, "BASEPIS")))
            .Vl(Dec(t.V(i, "VLRPIS")))
            .Vl(Dec(t.V(i, "BASECOFINS")))
            .Vl(Dec(t.V(i, "VLRCOFINS")))
            .Vl(TKxDecimal())
            .Vl(TKxDecimal())
            .Vl(Dec(t.V(i, "VLRISS")));
        PreencheItensServico(a100, nota);
    }
}

void TSpedPisCofinsHandle::PreencheItensServico(TRegistroEfd& a100, int nota)
{
    const TTabela t = Le(m_dao.SqlItensNotaServico(nota));
    try {
        for (int i = 0; i < t.Linhas.size(); ++i) {
            QString descricao = Texto(t.V(i, "DESCRICAO"));
            descricao.remove(QStringLiteral("\r\n"));
            a100.Filho(QStringLiteral("A170"))
                .Txt(Texto(t.V(i, "NUMEROITEM")))
                .Txt(Texto(t.V(i, "FK_PRODUTO")))
                .Txt(LimpaTexto(descricao.left(50)))
                .Vl(Dec(t.V(i, "TOTALBRUTO")))
                .Vl(TKxDecimal())
                .Txt(QStringLiteral("13"))
                .Txt(QStringLiteral("0"))
                .Txt(CstPis(Texto(t.V(i, "FK_SITTRIBPIS"))))
                .Vl(Dec(t.V(i, "BASEPIS")))
                .Num(Dec(t.V(i, "ALIQPIS")), 4)
                .Vl(Dec(t.V(i, "VLRPIS")))
                .Txt(CstCofins(Texto(t.V(i, "FK_SITTRIBCOFINS"))))
                .Vl(Dec(t.V(i, "BASECOFINS")))
                .Num(Dec(t.V(i, "ALIQCOFINS")), 4)
                .Vl(Dec(t.V(i, "VLRCOFINS")))
                .Txt(QString())
                .Txt(QString());
        }
    } catch (const EKxError& e) {
        throw EKxError(e.Message() + QStringLiteral(" ID Nota: ") + QString::number(nota));
    }
}

// ---------------------------------------------------------------- block C

void TSpedPisCofinsHandle::GeraBlocoC()
{
    TKxWaitGuard espera(QStringLiteral("Processando Registro C..."));
    const TTabela notas = Le(m_dao.SqlNotas(DataFinal, DataInicial));
    if (notas.Linhas.isEmpty())
        return;
    TRegistroEfd& c010 = m_escritor->Adiciona(u'C', QStringLiteral("C010"));
    c010.Txt(OnlyDigits(E("CNPJ"))).Txt(QStringLiteral("2"));
    KxWaitShow(QStringLiteral("Gerando registros C100, C170") + E("PK_EMPRESAS") + QStringLiteral("..."),
               int(notas.Linhas.size()));
    for (int i = 0; i < notas.Linhas.size(); ++i) {
        PreencheRegistroC100(c010, notas, i);
        KxWaitStep();
    }
    PreencheRegistroC400(c010);
}

void TSpedPisCofinsHandle::PreencheRegistroC100(TRegistroEfd& c010, const TTabela& t, int i)
{
    const bool saida = t.V(i, "SENTIDO").toInt() == 1;
    const int status = t.V(i, "STATUS").toInt();
    const bool cancelada = saida ? status == 4 : status == 5;
    QString modelo = Texto(t.V(i, "MODELODOCTO")).trimmed();
    if (modelo == QLatin1String("1"))
        modelo = QStringLiteral("01");
    else if (modelo == QLatin1String("2"))
        modelo = QStringLiteral("02");
    const QString emitente =
        saida || Texto(t.V(i, "EMISPROP")).trimmed() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    TRegistroEfd& c100 = c010.Filho(QStringLiteral("C100"));
    c100.Txt(saida ? QStringLiteral("1") : QStringLiteral("0"))
        .Txt(emitente)
        .Txt(cancelada ? QString() : Texto(t.V(i, "FK_CLIFOR")))
        .Txt(modelo)
        .Txt(cancelada ? QStringLiteral("02") : QStringLiteral("00"))
        .Txt(Texto(t.V(i, "SERIE")))
        .Txt(Texto(t.V(i, "NUMERO")))
        .Txt(Texto(t.V(i, "ID_NFE")))
        .Data(Data(t.V(i, "DATAEMISSAO")))
        .Data(Data(t.V(i, "DATAES")));
    if (cancelada) {
        for (int c = 0; c < 18; ++c)
            c100.Txt(QString());
        return;
    }
    c100.Vl(Dec(t.V(i, "TOTALGERAL")))
        .Txt(QStringLiteral("0"))
        .Vl(Dec(t.V(i, "TOTALDESCONTOITEM")))
        .Vl(TKxDecimal())
        .Vl(Dec(t.V(i, "TOTALPRODUTO")))
        .Txt(QStringLiteral("9"))
        .Vl(Dec(t.V(i, "VLRFRETE")))
        .Vl(Dec(t.V(i, "VLRSEGURO")))
        .Vl(Dec(t.V(i, "VLROUTRASDESP")))
        .Vl(Dec(t.V(i, "BASEICMS")))
        .Vl(Dec(t.V(i, "VLRICMS")))
        .Vl(TKxDecimal())
        .Vl(TKxDecimal())
        .Vl(Dec(t.V(i, "VLRIPI")))
        .Vl(Dec(t.V(i, "VLRPIS")))
        .Vl(Dec(t.V(i, "VLRCOFINS")))
        .Vl(TKxDecimal())
        .Vl(TKxDecimal());
    PreencheItensNota(c100, t.V(i, "PK_PEDIDONOTA").toInt(), saida);
}

void TSpedPisCofinsHandle::PreencheItensNota(TRegistroEfd& c100, int nota, bool saida)
{
    const TTabela t = Le(TSpedPisCofinsDao::SqlItensNota(nota));
    try {
        for (int i = 0; i < t.Linhas.size(); ++i) {
            const QVariant macro = t.V(i, "SITTRIBMACRO");
            const QString icms = macro.isNull() ? Texto(t.V(i, "FK_CSOSN")) : Texto(macro);
            const QString ipi = Texto(t.V(i, saida ? "FK_SITTRIBIPISAIDA" : "FK_SITTRIBIPIENTRADA"));
            c100.Filho(QStringLiteral("C170"))
                .Txt(QStringLiteral("%1").arg(t.V(i, "NUMEROITEM").toInt(), 3, 10, QLatin1Char('0')))
                .Txt(Texto(t.V(i, "FK_PRODUTO")))
                .Txt(LimpaTexto(Texto(t.V(i, "DESCRICAO")).trimmed()))
                .Num(Dec(t.V(i, "QUANTIDADE")), 5)
                .Txt(Texto(t.V(i, "PK_UNIDADEFISICA")))
                .Vl(Dec(t.V(i, "TOTALBRUTO")))
                .Vl(Dec(t.V(i, "VLRDESC")))
                .Txt(QStringLiteral("0"))
                .Txt(icms.trimmed().isEmpty() ? QString() : CstIcms(Inteiro(icms)))
                .Txt(OnlyDigits(Texto(t.V(i, "FK_CFOP"))))
                .Txt(Texto(t.V(i, "FK_OPERNOTA")))
                .Vl(Dec(t.V(i, "BASEICMS")))
                .Vl(Dec(t.V(i, "ALIQICMS")))
                .Vl(Dec(t.V(i, "VLRICMS")))
                .Vl(Dec(t.V(i, "BASESUBST")))
                .Vl(TKxDecimal())
                .Vl(Dec(t.V(i, "VLRSUBST")))
                .Txt(QStringLiteral("0"))
                .Txt(CstIpi(ipi.trimmed().isEmpty() ? 0 : Inteiro(ipi)))
                .Txt(QString())
                .Vl(Dec(t.V(i, "BASEIPI")))
                .Vl(Dec(t.V(i, "ALIQIPI")))
                .Vl(Dec(t.V(i, "VLRIPI")))
                .Txt(CstPis(Texto(t.V(i, "FK_SITTRIBPIS"))))
                .Vl(Dec(t.V(i, "BASEPIS")))
                .Num(Dec(t.V(i, "ALIQPIS")), 4)
                .Num(TKxDecimal(), 3)
                .Num(TKxDecimal(), 4)
                .Vl(Dec(t.V(i, "VLRPIS")))
                .Txt(CstCofins(Texto(t.V(i, "FK_SITTRIBCOFINS"))))
                .Vl(Dec(t.V(i, "BASECOFINS")))
                .Num(Dec(t.V(i, "ALIQCOFINS")), 4)
                .Num(TKxDecimal(), 3)
                .Num(TKxDecimal(), 4)
                .Vl(Dec(t.V(i, "VLRCOFINS")))
                .Txt(QString());
        }
    } catch (const EKxError& e) {
        throw EKxError(e.Message() + QStringLiteral(" ID Nota: ") + QString::number(nota));
    }
}

void TSpedPisCofinsHandle::PreencheRegistroC400(TRegistroEfd& c010)
{
    // Each printer of the company with its own C400 and its own days; a
    // printer without a Z reduction in the period has nothing to declare.
    const TTabela ecfs = Le(m_dao.SqlEcf());
    for (int i = 0; i < ecfs.Linhas.size(); ++i) {
        const int ecf = ecfs.V(i, "PK_ECF").toInt();
        const TTabela reducoes = Le(m_dao.SqlReducoesZ(ecf, DataFinal, DataInicial));
        if (reducoes.Linhas.isEmpty())
            continue;
        TRegistroEfd& c400 = c010.Filho(QStringLiteral("C400"));
        c400.Txt(QStringLiteral("2D"))
            .Txt(Texto(ecfs.V(i, "MODELO")))
            .Txt(Texto(ecfs.V(i, "NUM_SERIE")))
            .Txt(Texto(ecfs.V(i, "NUM_CAIXA")));
        const int caixa = ecfs.V(i, "NUM_CAIXA").toInt();
        for (int z = 0; z < reducoes.Linhas.size(); ++z) {
            const QDate dia = Data(reducoes.V(z, "DATAMOV"));
            TRegistroEfd& c405 = c400.Filho(QStringLiteral("C405"));
            c405.Data(dia)
                .Txt(Texto(reducoes.V(z, "CRO")))
                .Txt(Texto(reducoes.V(z, "CRZ")))
                .Txt(Texto(reducoes.V(z, "COO_FIN")))
                .Vl(Dec(reducoes.V(z, "VLR_FINAL")))
                .Vl(Dec(reducoes.V(z, "VLR_BRUTO")));
            const TTabela vendas = Le(TSpedPisCofinsDao::SqlVendasEcf(dia, caixa));
            PreencheVendasEcf(c405, vendas, true);
            PreencheVendasEcf(c405, vendas, false);
        }
    }
}

void TSpedPisCofinsHandle::PreencheVendasEcf(TRegistroEfd& c405, const TTabela& vendas, bool pis)
{
    if (vendas.Linhas.isEmpty())
        return;
    const QString cst = pis ? CstPis(CstPisEcf) : CstCofins(CstCofinsEcf);
    const TKxDecimal aliquota = pis ? AliqPisEcf : AliqCofinsEcf;
    static const TKxDecimal cem(100, 0);
    for (int i = 0; i < vendas.Linhas.size(); ++i) {
        const TKxDecimal total = Dec(vendas.V(i, "VI_TOTAL"));
        c405.Filho(pis ? QStringLiteral("C481") : QStringLiteral("C485"))
            .Txt(cst)
            .Vl(total)
            .Vl(total)
            .Num(aliquota, 4)
            .Num(TKxDecimal(), 3)
            .Num(TKxDecimal(), 4)
            .Vl(RoundByMask(QStringLiteral("0,.00"), total * aliquota / cem))
            .Txt(Texto(vendas.V(i, "VI_PRODUTO")))
            .Txt(QString());
    }
}

// ---------------------------------------------------------------- block D

void TSpedPisCofinsHandle::GeraBlocoD()
{
    TKxWaitGuard espera(QStringLiteral("Processando Registro D..."));
    const TTabela t = Le(m_dao.SqlConhecimentosTransporte(DataFinal, DataInicial));
    if (t.Linhas.isEmpty())
        return;
    m_escritor->SemDados(u'D', false);
    TRegistroEfd& d010 = m_escritor->Adiciona(u'D', QStringLiteral("D010")).Txt(OnlyDigits(E("CNPJ")));
    for (int i = 0; i < t.Linhas.size(); ++i)
        PreencheRegistroD100(d010, t, i);
}

void TSpedPisCofinsHandle::PreencheRegistroD100(TRegistroEfd& d010, const TTabela& t, int i)
{
    const int nota = t.V(i, "PK_PEDIDONOTA").toInt();
    const bool cancelado = t.V(i, "PK_NOTAENTRADASTATUS").toInt() == 5;
    const QString chave = Texto(t.V(i, "ID_NFE"));
    TRegistroEfd& d100 = d010.Filho(QStringLiteral("D100"));
    d100.Txt(QStringLiteral("0"));
    if (cancelado) {
        d100.Txt(QString())
            .Txt(QString())
            .Txt(PadLeft(Texto(t.V(i, "MODELODOCTO")).trimmed(), 2, u'0'))
            .Txt(QStringLiteral("02"))
            .Txt(Texto(t.V(i, "SERIE")))
            .Txt(QString())
            .Txt(Texto(t.V(i, "NUMERO")))
            .Txt(chave);
        for (int c = 0; c < 13; ++c)
            d100.Txt(QString());
        return;
    }
    // Freight on the recipient's account: "1" in the table in force from July 2012.
    const QString indFrete = DataInicial < QDate(2012, 7, 1) ? QStringLiteral("2") : QStringLiteral("1");
    d100.Txt(QStringLiteral("1"))
        .Txt(Texto(t.V(i, "PK_CLIFOR")))
        .Txt(PadLeft(Texto(t.V(i, "MODELODOCTO")).trimmed(), 2, u'0'))
        .Txt(QStringLiteral("00"))
        .Txt(Texto(t.V(i, "SERIE")))
        .Txt(QString())
        .Txt(Texto(t.V(i, "NUMERO")))
        .Txt(chave)
        .Data(Data(t.V(i, "DATAEMISSAO")))
        .Data(Data(t.V(i, "DATAENTRADA")))
        .Txt(QString())
        .Txt(chave)
        .Vl(Dec(t.V(i, "TOTALGERAL")))
        .Vl(TKxDecimal())
        .Txt(indFrete)
        .Vl(TKxDecimal())
        .Vl(Dec(t.V(i, "BASEICMS")))
        .Vl(Dec(t.V(i, "VLRICMS")))
        .Vl(TKxDecimal())
        .Txt(QString())
        .Txt(QString());
    try {
        d100.Filho(QStringLiteral("D101"))
            .Txt(QStringLiteral("2"))
            .Vl(Dec(t.V(i, "BASEPIS")))
            .Txt(CstPis(Texto(t.V(i, "FK_CSTPIS"))))
            .Txt(QStringLiteral("01"))
            .Vl(Dec(t.V(i, "BASEPIS")))
            .Num(Dec(t.V(i, "PIS")), 4)
            .Vl(Dec(t.V(i, "VLRPIS")))
            .Txt(QString());
        d100.Filho(QStringLiteral("D105"))
            .Txt(QStringLiteral("2"))
            .Vl(Dec(t.V(i, "BASECOFINS")))
            .Txt(CstCofins(Texto(t.V(i, "FK_CSTCOFINS"))))
            .Txt(QStringLiteral("01"))
            .Vl(Dec(t.V(i, "BASECOFINS")))
            .Num(Dec(t.V(i, "COFINS")), 4)
            .Vl(Dec(t.V(i, "VLRCOFINS")))
            .Txt(QString());
    } catch (const EKxError& e) {
        throw EKxError(e.Message() + QStringLiteral(" ID Nota: ") + QString::number(nota));
    }
}

// ---------------------------------------------------------------- block M

void TSpedPisCofinsHandle::GeraBlocoM()
{
    const TKxDecimal zero;
    TRegistroEfd& m100 = m_escritor->Adiciona(u'M', QStringLiteral("M100"));
    m100.Txt(QString())
        .Txt(QStringLiteral("0"))
        .Vl(zero)
        .Num(zero, 4)
        .Num(zero, 3)
        .Num(zero, 4)
        .Vl(zero)
        .Vl(zero)
        .Vl(zero)
        .Vl(zero)
        .Vl(zero)
        .Txt(QStringLiteral("0"))
        .Vl(zero)
        .Vl(zero);
    const auto apuracao = [&](const QString& registro, const QString& detalhe, const TKxDecimal& aliquota) {
        TRegistroEfd& total = m_escritor->Adiciona(u'M', registro);
        for (int c = 0; c < 12; ++c)
            total.Vl(zero);
        TRegistroEfd& r = total.Filho(detalhe).Txt(QStringLiteral("01")).Vl(zero).Vl(zero);
        // From layout "005": the adjustments of the base (none kept here) and
        // the adjusted base, equal to the base.
        if (m_escritor->TemCampo(detalhe, QStringLiteral("VL_BC_CONT_AJUS")))
            r.Vl(zero).Vl(zero).Vl(zero);
        r.Num(aliquota, 4)
            .Num(zero, 3)
            .Num(zero, 4)
            .Vl(zero)
            .Vl(zero)
            .Vl(zero)
            .Vl(zero)
            .Vl(zero)
            .Vl(zero);
    };
    apuracao(QStringLiteral("M200"), QStringLiteral("M210"), TKxDecimal(165, 2));
    apuracao(QStringLiteral("M600"), QStringLiteral("M610"), TKxDecimal(76, 1));
}
