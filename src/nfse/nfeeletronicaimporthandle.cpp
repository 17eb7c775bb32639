/*
 * Reads the city's return of an RPS batch into the screen's detail table, then writes each NFS-e
 * it reports into the company's service e-invoice record. LeArquivo opens the file with
 * LayoutRetorno's layout and passes it to CarregaRetorno. CarregaRetorno checks the header's
 * municipal registration against the company's, refills Detalhe from the type-2 lines, and has
 * ValidaRetorno flag the RPS the company lacks in MENS_ERRO. ImportaRetorno then walks Detalhe,
 * skips the flagged rows, finds each record through GetPkNotaEletronica, stores the return's
 * fields and counts the notes in Importadas. Registrations are always compared through
 * InscricaoNormalizada.
 */
#include "nfeeletronicaimporthandle.h"

#include "nfeeletronicadao.h"
#include "nfeeletronicalayout.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessagesink.h"
#include "kxtextutils.h"
#include "notaeletronica.h"
#include "runtimesession.h"
#include "session.h"

#include <QFileInfo>

// CarregaRetorno reports MsgEmpresaIncorreta when the header's registration is not the company's.
// ValidaRetorno writes MsgRpsInexistente into MENS_ERRO, and ImportaRetorno skips every row
// carrying a message.
const QString TNFEEletronicaImportHandle::MsgEmpresaIncorreta = QStringLiteral("Verifique a empresa se está correta.");
const QString TNFEEletronicaImportHandle::MsgRpsInexistente = QStringLiteral("RPS não existe na tabela");

namespace {

using NFEEletronicaLayout::Adiciona;

// The number of an N column: its digits (empty reads as 0).
qint64 Numero(TKxColFormatList* r, const char* nome)
{
    // OnlyDigits keeps the digits, and left(18) takes at most 18 of them, which always fits in a
    // qint64. For example, "0001234" reads as 1234.
    const QString digitos = OnlyDigits(r->ColByName(QString::fromLatin1(nome))->AsString());
    return digitos.isEmpty() ? 0 : digitos.left(18).toLongLong();
}

QString Texto(TKxColFormatList* r, const char* nome)
{
    // The text comes back as stored, neither trimmed nor cut. Each caller trims it or cuts it to
    // the destination width.
    return r->ColByName(QString::fromLatin1(nome))->AsString();
}

// A date column; blank, zeros or an impossible date read as none.
QDate Data(TKxColFormatList* r, const char* nome)
{
    // Only a QDate or QDateTime value gives a date. Any other value gives an invalid QDate, which
    // the callers treat as no date.
    const QVariant v = r->ColByName(QString::fromLatin1(nome))->Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}

} // namespace

TNFEEletronicaImportHandle::TNFEEletronicaImportHandle() = default;
TNFEEletronicaImportHandle::~TNFEEletronicaImportHandle() = default;

// The loop stops one character short of the end, so an all-zero text keeps a single "0" instead of
// becoming empty. For example, "000" gives "0" and "012345678" gives "12345678". An empty text is
// returned empty, because size()-1 is -1 and the loop never runs.
QString TNFEEletronicaImportHandle::InscricaoNormalizada(const QString& texto)
{
    QString d = OnlyDigits(texto);
    qsizetype i = 0;
    while (i < d.size() - 1 && d.at(i) == u'0')
        ++i;
    return d.mid(i);
}

std::unique_ptr<TKxFormatText> TNFEEletronicaImportHandle::LayoutRetorno()
{
    // Each line is 1516 characters long, ending where DISCRSRV ends. REG_09, the trailer, is
    // declared here, but CarregaRetorno reads only REG_01 and REG_02.
    auto arquivo = NFEEletronicaLayout::NovoArquivo(1516);
    Adiciona(arquivo->AddRegistro(QStringLiteral("REG_02")),
             {{"TIPO", "N", 1, 1},          {"INSMUNPREST", "N", 2, 9},  {"NFE", "N", 10, 17},
              {"EMISSAO", "D", 18, 25},     {"HORA", "C", 26, 31},       {"CODVERIF", "C", 32, 39},
              {"TPRPS", "C", 40, 44},       {"SERIE", "C", 45, 49},      {"NUMERORPS", "N", 50, 61},
              {"DTEMIRPS", "D", 62, 69},    {"DTQUITGUIA", "D", 70, 77}, {"SIT", "C", 78, 78},
              {"VLRSRV", "N", 79, 93},      {"VLRDED", "N", 94, 108},    {"CODSRV", "N", 109, 113},
              {"ALIQ", "N", 114, 117},      {"VLRISS", "N", 118, 132},   {"VLRCRE", "N", 133, 147},
              {"ISSRET", "N", 148, 148},    {"INDCPFCNPJ", "N", 149, 149}, {"CPFCNPJ", "N", 150, 163},
              {"INSMUNTO", "N", 164, 171},  {"INSEST", "N", 172, 183},   {"RAZAO", "C", 184, 258},
              {"TPEND", "C", 259, 261},     {"ENDER", "C", 262, 311},    {"NUMEND", "C", 312, 321},
              {"COMPLEM", "C", 322, 351},   {"BAIRRO", "C", 352, 381},   {"CIDADE", "C", 382, 431},
              {"UF", "C", 432, 433},        {"CEP", "N", 434, 441},      {"EMAIL", "C", 442, 516},
              {"DISCRSRV", "C", 517, 1516}});
    Adiciona(arquivo->AddRegistro(QStringLiteral("REG_09")),
             {{"TIPO", "N", 1, 1}, {"TOTDET", "N", 2, 8}, {"TOTVLRSRV", "N", 9, 23}, {"TOTVLRDED", "N", 24, 38},
              {"TOTVLRISS", "N", 39, 53}, {"TOTVLRCRE", "N", 54, 68}});
    return arquivo;
}

void TNFEEletronicaImportHandle::LeArquivo()
{
    const QFileInfo info(Arquivo);
    std::unique_ptr<TKxFormatText> arquivo = LayoutRetorno();
    // TKxFormatText takes the folder, with a trailing slash, and the file name separately.
    arquivo->Diretorio = info.absolutePath() + QLatin1Char('/');
    arquivo->NomeArquivo = info.fileName();
    arquivo->AbreArquivo();
    // Reading is closed both when loading throws, before the exception is rethrown, and after a
    // normal load.
    try {
        CarregaRetorno(arquivo.get());
    } catch (...) {
        arquivo->FechaLeitura();
        throw;
    }
    arquivo->FechaLeitura();
}

void TNFEEletronicaImportHandle::CarregaRetorno(TKxFormatText* arquivo)
{
    // Detalhe must be set before the file is loaded; without it the load raises before anything is
    // read.
    if (!Detalhe)
        throw EKxError(QStringLiteral("A tabela de detalhes do retorno não foi informada."));
    // The first line is read as the REG_01 header.
    arquivo->LeLinhaRegistro(arquivo->IndexOfRegistro(QStringLiteral("REG_01")));
    TKxColFormatList* cabecalho = arquivo->Registro(QStringLiteral("REG_01"));
    const QString ccm = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::ccm);
    // On a mismatch the load returns before Detalhe is opened or emptied, so the table keeps
    // whatever it held.
    if (InscricaoNormalizada(Texto(cabecalho, "INSMUN")) != InscricaoNormalizada(ccm)) {
        Mensagem(MsgEmpresaIncorreta, 0);
        return;
    }
    if (!Detalhe->Active())
        Detalhe->Open();
    // Rows from an earlier load are cleared, so PK_02, which restarts at 1, stays unique.
    Detalhe->EmptyDataSet();
    const int indice = arquivo->IndexOfRegistro(QStringLiteral("REG_02"));
    TKxColFormatList* r = arquivo->Registro(QStringLiteral("REG_02"));
    int chave = 0;
    while (!arquivo->Eof()) {
        // Every remaining line is read with the REG_02 layout. Lines whose TIPO is not 2, such as
        // the trailer, are skipped.
        arquivo->LeLinhaRegistro(indice);
        if (Numero(r, "TIPO") != 2)
            continue;
        Detalhe->Append();
        const auto campo = [this](const char* nome) { return Detalhe->FieldByName(QString::fromLatin1(nome)); };
        // An absent or invalid date leaves the field unset instead of writing a placeholder.
        const auto data = [&](const char* destino, const char* origem) {
            const QDate d = Data(r, origem);
            if (d.isValid())
                campo(destino)->SetAsDate(d);
        };
        // PK_02 numbers the appended details 1, 2, 3 and so on, in file order.
        campo("PK_02")->SetAsInteger(++chave);
        campo("TIPO")->SetAsInteger(2);
        campo("INSMUNPREST")->SetAsLargeInt(Numero(r, "INSMUNPREST"));
        campo("NFE")->SetAsLargeInt(Numero(r, "NFE"));
        data("EMISSAO", "EMISSAO");
        // Each text is cut with left(n) to at most n characters for its field.
        campo("HORAEMI")->SetAsString(Texto(r, "HORA").left(6));
        campo("CODVERIF")->SetAsString(Texto(r, "CODVERIF").left(8));
        campo("TPRPS")->SetAsString(Texto(r, "TPRPS").left(5));
        campo("SERIERPS")->SetAsString(Texto(r, "SERIE").left(5));
        campo("NUMRPS")->SetAsLargeInt(Numero(r, "NUMERORPS"));
        data("DTEMISSAORPS", "DTEMIRPS");
        data("DTQUITGUIA", "DTQUITGUIA");
        campo("SITUACAO")->SetAsString(Texto(r, "SIT").left(1));
        // Amounts carry two implied decimals. For example, "000000000012345" gives 12345, which is
        // stored as 123.45; an ALIQ of "0500" is stored as 5.00.
        campo("VLRSERV")->SetAsFloat(double(Numero(r, "VLRSRV")) / 100.0);
        campo("VLRDEDU")->SetAsFloat(double(Numero(r, "VLRDED")) / 100.0);
        campo("CODSERV")->SetAsLargeInt(Numero(r, "CODSRV"));
        campo("ALIQ")->SetAsFloat(double(Numero(r, "ALIQ")) / 100.0);
        campo("VLRISS")->SetAsFloat(double(Numero(r, "VLRISS")) / 100.0);
        campo("VLRCRE")->SetAsFloat(double(Numero(r, "VLRCRE")) / 100.0);
        campo("ISSRET")->SetAsLargeInt(Numero(r, "ISSRET"));
        campo("IND_CPFCNPJ")->SetAsLargeInt(Numero(r, "INDCPFCNPJ"));
        // CPFCNPJ and INSEST are stored as the text of the parsed number, so their leading zeros
        // do not appear.
        campo("CPFCNPJ")->SetAsString(QString::number(Numero(r, "CPFCNPJ")));
        campo("INSMUNI")->SetAsLargeInt(Numero(r, "INSMUNTO"));
        campo("INSEST")->SetAsString(QString::number(Numero(r, "INSEST")));
        campo("RAZAO")->SetAsString(Texto(r, "RAZAO").left(75));
        campo("TPEND")->SetAsString(Texto(r, "TPEND").left(3));
        campo("ENDER")->SetAsString(Texto(r, "ENDER").left(50));
        campo("NUMEND")->SetAsString(Texto(r, "NUMEND").left(10));
        campo("COMPLEMENTO")->SetAsString(Texto(r, "COMPLEM").left(30));
        campo("BAIRRO")->SetAsString(Texto(r, "BAIRRO").left(30));
        campo("CIDADE")->SetAsString(Texto(r, "CIDADE").left(50));
        campo("UF")->SetAsString(Texto(r, "UF").left(2));
        campo("CEP")->SetAsLargeInt(Numero(r, "CEP"));
        campo("EMAIL")->SetAsString(Texto(r, "EMAIL").left(75));
        campo("DISCRIM")->SetAsString(Texto(r, "DISCRSRV").left(4000));
        Detalhe->Post();
    }
    // Validation runs once all rows are in, and the table is then left on its first row.
    ValidaRetorno();
    Detalhe->First();
}

int TNFEEletronicaImportHandle::QtdNotaEletronica(double numero, const QString& serie) const
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    // The count is scoped to the session company. A missing first value reads as 0.
    const QVariant qtd = TNFEEletronicaDAO::SqlQtdNotaEletronica(empresa, numero, serie).PrimeiroValor();
    return qtd.isValid() ? qtd.toInt() : 0;
}

void TNFEEletronicaImportHandle::ValidaRetorno()
{
    for (Detalhe->First(); !Detalhe->Eof(); Detalhe->Next()) {
        // NUMRPS is read as a double because the count query takes one. Each row without a stored
        // RPS is edited and posted in place.
        const double numero = Detalhe->FieldByName(QStringLiteral("NUMRPS"))->AsFloat();
        if (QtdNotaEletronica(numero, Detalhe->FieldByName(QStringLiteral("SERIERPS"))->AsString()) == 0) {
            Detalhe->Edit();
            Detalhe->FieldByName(QStringLiteral("MENS_ERRO"))->SetAsString(MsgRpsInexistente);
            Detalhe->Post();
        }
    }
}

int TNFEEletronicaImportHandle::GetPkNotaEletronica(double numero, const QString& inscricao, const QString& serie)
{
    const QString prestador = InscricaoNormalizada(inscricao);
    // The query selects by number and series only. The provider's registration is matched here
    // instead, so "1.234.567-8" and "12345678" find the same record. The first matching row wins,
    // and 0 is returned when none matches.
    const auto q = TNFEEletronicaDAO::SqlNotaEletronicaRetorno(numero, serie).CriaQuery();
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        if (InscricaoNormalizada(q->FieldByName(QStringLiteral("CCM"))->AsString()) == prestador)
            return q->FieldByName(QStringLiteral("PK_NOTAELETRONICA"))->AsInteger();
    }
    return 0;
}

void TNFEEletronicaImportHandle::ImportaRetorno()
{
    // The count is reset first. An absent or closed table, as after a failed header check, imports
    // nothing and leaves Importadas at 0.
    Importadas = 0;
    if (!Detalhe || !Detalhe->Active())
        return;
    TKxConnection* conexao = GetDefaultConnection();
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    // A single note object is reused, reloaded by LoadByPk for each row.
    TNotaEletronica nota;
    // The stored empty date, which the consultation shows empty.
    const QDate dataVazia(1899, 12, 30);
    for (Detalhe->First(); !Detalhe->Eof(); Detalhe->Next()) {
        const auto campo = [this](const char* nome) { return Detalhe->FieldByName(QString::fromLatin1(nome)); };
        if (!campo("MENS_ERRO")->AsString().isEmpty())
            continue;
        // INSMUNPREST, the provider's registration read from the file, chooses among the records
        // that share the number and series.
        const int pk = GetPkNotaEletronica(campo("NUMRPS")->AsFloat(), campo("INSMUNPREST")->AsString(),
                                           campo("SERIERPS")->AsString());
        // A row is skipped when no record is found, when loading fails or when the loaded note is
        // empty.
        if (pk == 0 || !nota.LoadByPk(pk) || nota.IsEmpty())
            continue;
        // An invalid date is stored as dataVazia rather than as null.
        const auto data = [&](int coluna, const char* nome) {
            const QDate d = campo(nome)->AsDate();
            nota.FieldOf(coluna)->SetAsDate(d.isValid() ? d : dataVazia);
        };
        nota.Edit();
        nota.SetFieldAsString(TNotaEletronica::numeronfe, campo("NFE")->AsString());
        data(TNotaEletronica::dtemissaonfe, "EMISSAO");
        const QString hora = campo("HORAEMI")->AsString().trimmed();
        // Only the first four characters are parsed as HHmm. For example, "143055" gives 14:30;
        // anything unparsable sets the time to null.
        const QTime t = QTime::fromString(hora.left(4), QStringLiteral("HHmm"));
        if (t.isValid())
            nota.FieldOf(TNotaEletronica::hremissaonfe)->SetAsTime(t);
        else
            nota.SetFieldNull(TNotaEletronica::hremissaonfe);
        nota.SetFieldAsString(TNotaEletronica::codverificacao, campo("CODVERIF")->AsString().trimmed());
        data(TNotaEletronica::dtvenctoimposto, "DTQUITGUIA");
        nota.SetFieldMoney(TNotaEletronica::vlrcredito, campo("VLRCRE")->AsFloat());
        nota.SetFieldMoney(TNotaEletronica::vlrisslido, campo("VLRISS")->AsFloat());
        nota.SetFieldAsString(TNotaEletronica::issretido, campo("ISSRET")->AsString());
        // The reading date and time come from the connection. The time is cut to minutes, so
        // 14:30:55 is stored as 14:30.
        nota.FieldOf(TNotaEletronica::dtleitura)->SetAsDate(conexao->DATE());
        const QTime agora = conexao->DATETIME().time();
        nota.FieldOf(TNotaEletronica::hrleitura)->SetAsTime(QTime(agora.hour(), agora.minute()));
        // A user id of 0 or less is stored as null.
        if (usuario > 0)
            nota.SetFieldAsInteger(TNotaEletronica::fk_cooperador_retorno, usuario);
        else
            nota.SetFieldNull(TNotaEletronica::fk_cooperador_retorno);
        // Each note is posted and applied on its own, and Importadas counts only after its updates
        // are applied.
        nota.Post();
        nota.ApplyUpdates(0);
        ++Importadas;
    }
    Detalhe->First();
}
