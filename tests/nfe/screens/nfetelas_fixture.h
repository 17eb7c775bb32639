#pragma once

// The sending and return screens against the loopback authority: a company
// with its NF-e settings, a client with e-mail and billing address, notes of
// the NF-e series, scripted boxes, modal screens walked by the test, and the
// e-mails handed over kept with their attachments.
#include "../nfeservidor_fixture.h"

#include "faturamentonfe.h"
#include "frmenvianfesped.h"
#include "frmretornonfesped.h"
#include "nfeentrada.h"

#include "danfe.h"
#include "empresa.h"
#include "erpinfo.h"
#include "fbstatement.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxmemo.h"
#include "kxmessagesink.h"
#include "kxsendmail.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDate>
#include <QFileInfo>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <vector>

namespace nfetelas {

using nfeteste::ProtNFe;
using nfeteste::Ret;
using nfeteste::RetConsReci;

class TFaturamentoTeste final : public TFaturamentoNfe {
public:
    QString FaturaNota(qint64) override { return {}; }
    QString ValidaNotaEntrada(qint64, const std::function<void(const QString&)>&) override { return {}; }
    void CancelaNotaDenegada(qint64 pkNota, const QString& motivo) override { Canceladas.append({pkNota, motivo}); }
    QList<QPair<qint64, QString>> Canceladas;
};

struct TEmailCapturado {
    QString Para;
    QString Assunto;
    QString Corpo;
    QStringList Anexos;          // file names
    QList<QByteArray> Conteudos;  // read when handed over: the files go away after
};

inline QByteArray RetEnvi(const char* cStat, const char* xMotivo, const char* nRec)
{
    return Ret("retEnviNFe", QByteArray("<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") + cStat
                                 + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
                                 + "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                 + (nRec ? QByteArray("<infRec><nRec>") + nRec + "</nRec><tMed>1</tMed></infRec>"
                                         : QByteArray()));
}

class NfeTelasTest : public nfeteste::NfeServidorTest {
protected:
    NfeTelasTest()
        : m_xdgAntigo(qgetenv("XDG_DATA_HOME")),
          m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa),
          m_cooperadorAntigo(RunTimeSession()->GetERPInfo()->IdCooperador)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.filePath("dados")));
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        RunTimeSession()->GetERPInfo()->IdCooperador = 901;
        TFaturamentoNfe::Instala(&m_faturamento);
        m_banco.Execute({"Insert Into WfCooperador (Pk_Cooperador, Login, Nome) Values (901, 'ANA9', 'ANA LIMA')",
                         "Insert Into WfCooperador (Pk_Cooperador, Login, Nome) Values (902, 'RUI9', 'RUI COSTA')",
                         "Insert Into AllCliFor (Pk_CliFor, Nome, Email) Values (1, 'CLIENTE', 'compras@cliente.com.br')",
                         "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Faturamento) Values (1, 1, '1')"});
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        empresa->LoadByPk(1);
        m_banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = '2', TipoDanfe = '1', PathLogoDanfe = Null, "
                                        "MsgEmailNFe = 'Segue a nota fiscal eletrônica.' Where Pk_Preferencia = %1")
                             .arg(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia))});

        m_configuracaoAntiga = TNfeTelasSefaz::Configuracao;
        m_certificadoAntigo = TNfeTelasSefaz::AbreCertificado;
        m_pedeEmissaoAntigo = TNfeTelasSefaz::PedeEmissao;
        m_mostraAntigo = TFrmEnviaNfeSped::MostraDanfe;
        m_abreRetornoAntigo = TFrmEnviaNfeSped::AbreRetorno;
        m_enviaEmailAntigo = TFrmRetornoNfeSped::EnviaEmail;
        TNfeTelasSefaz::Configuracao = [this] { return m_configuracao; };
        TNfeTelasSefaz::AbreCertificado = [](TCertificadoA1& certificado) {
            certificado.CarregaArquivo(nfeteste::TCertificadoTeste::Instancia().Pfx(), nfeteste::TCertificadoTeste::Senha);
        };
        TNfeTelasSefaz::PedeEmissao = [this](QWidget*, QString* texto) {
            *texto = m_emissaoDigitada;
            return true;
        };
        TFrmEnviaNfeSped::Monta = [](qint64 pk) { return NotaXml(pk); };
        TFrmEnviaNfeSped::MostraDanfe = [this](QWidget*, const TDanfe& danfe) { m_chavesPrevia << danfe.Chave(); };
        TFrmEnviaNfeSped::AbreRetorno = [this](qint64 pk) {
            if (AntesDoRetorno)
                AntesDoRetorno(pk);
            ExecutaRetornoNFe(pk);
        };
        TFrmRetornoNfeSped::EnviaEmail = [this](TKxSendMail& mail) {
            TEmailCapturado email{mail.EmailDestinatario(), mail.Assunto(), mail.Corpo(), {}, {}};
            for (const QString& anexo : mail.Anexos()) {
                QFile arquivo(anexo);
                arquivo.open(QIODevice::ReadOnly);
                email.Anexos << QFileInfo(anexo).fileName();
                email.Conteudos << arquivo.readAll();
            }
            m_emails.push_back(email);
        };
        m_sinkAntigo = KxSetMessageSink([this](const QString&, const QString& texto, int flags) {
            m_caixas << texto;
            if ((flags & MB_YESNO) == 0)
                return IDOK;
            m_perguntas << texto;
            if (m_respostas.empty())
                return IDYES;
            const int resposta = m_respostas.front();
            m_respostas.pop_front();
            return resposta;
        });
        m_modalAntigo = KxSetModalRunner([this](QDialog* tela) {
            if (auto* envio = qobject_cast<TFrmEnviaNfeSped*>(tela)) {
                ++m_telasEnvio;
                envio->Navega(2);
                envio->Navega(2);
                m_logEnvio = envio->Memo1->toPlainText();
            } else if (auto* retorno = qobject_cast<TFrmRetornoNfeSped*>(tela)) {
                ++m_telasRetorno;
                retorno->Navega(2);
                retorno->Navega(2);
                m_logRetorno = retorno->Memo1->toPlainText();
            }
            return 1;
        });
    }
    ~NfeTelasTest() override
    {
        KxSetModalRunner(m_modalAntigo);
        KxSetMessageSink(m_sinkAntigo);
        TNfeTelasSefaz::Configuracao = m_configuracaoAntiga;
        TNfeTelasSefaz::AbreCertificado = m_certificadoAntigo;
        TNfeTelasSefaz::PedeEmissao = m_pedeEmissaoAntigo;
        TFrmEnviaNfeSped::Monta = nullptr;
        TFrmEnviaNfeSped::MostraDanfe = m_mostraAntigo;
        TFrmEnviaNfeSped::AbreRetorno = m_abreRetornoAntigo;
        TFrmRetornoNfeSped::EnviaEmail = m_enviaEmailAntigo;
        TFaturamentoNfe::Instala(nullptr);
        if (m_xdgAntigo.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_xdgAntigo);
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
        RunTimeSession()->GetERPInfo()->IdCooperador = m_cooperadorAntigo;
    }

    // Note pk, number 4300 + pk, open outgoing note of the NF-e series.
    void Nota(qint64 pk, const QDate& emissao = QDate::currentDate())
    {
        const QString data = emissao.toString(QStringLiteral("yyyy-MM-dd"));
        m_banco.Execute(
            {QStringLiteral("Update Or Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie) "
                            "Values ('1', '1', '55', 'NF') Matching (Pk_SerieNota)"),
             QStringLiteral("Insert Into PedidoNota (Pk_PedidoNota, Numero, Fk_CliFor, Fk_Empresa, TipoDocumento) "
                            "Values (%1, '%2', 1, 1, '4')")
                 .arg(pk)
                 .arg(QStringLiteral("00%1").arg(4300 + pk)),
             QStringLiteral("Insert Into Nota (Pk_PedidoNota, Fk_SerieNota, DataEmissao) Values (%1, '1', '%2')")
                 .arg(pk)
                 .arg(data),
             QStringLiteral("Insert Into NotaSaida (Pk_PedidoNota, DataSaida, Fk_NotaSaidaStatus) Values (%1, '%2', 2)")
                 .arg(pk)
                 .arg(data)});
    }
    static QByteArray NotaXml(qint64 pk)
    {
        TNfeDocumento doc;
        nfeteste::NotaRegular(doc, QString::number(4300 + pk));
        return doc.GravaNota();
    }

    // A column of NFE or NOTA of a note; "<sem linha>" when the row is missing.
    QString Coluna(const char* tabela, const char* coluna, qint64 pk)
    {
        QString valor;
        m_banco.Connection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(m_banco.Connection()->Database(), t);
                consulta.Prepare(QStringLiteral("Select %1 From %2 Where Pk_PedidoNota = ?")
                                     .arg(QLatin1String(coluna), QLatin1String(tabela)));
                consulta.SetParam(0, pk);
                consulta.Execute();
                valor = consulta.Fetch() ? consulta.Value(0).toString() : QStringLiteral("<sem linha>");
            },
            true);
        return valor;
    }
    // Holder of the sending lock, 0 when free.
    qint64 DonoSemaforo()
    {
        qint64 dono = 0;
        m_banco.Connection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(m_banco.Connection()->Database(), t);
                consulta.Prepare(QStringLiteral("Select Fk_Cooperador From SemaforoNFe"));
                consulta.Execute();
                if (consulta.Fetch())
                    dono = consulta.Value(0).toLongLong();
            },
            true);
        return dono;
    }
    // Another workstation's lock, its heartbeat so many minutes old.
    void SemaforoDeOutro(qint64 cooperador, int minutos)
    {
        m_banco.Execute({QStringLiteral("Insert Into SemaforoNFe (Unico, Liberado, Fk_Cooperador, Estacao, Processo, "
                                        "Inicio, Batimento) Values (1, '0', %1, 'OUTRA-ESTACAO', 4242, "
                                        "DateAdd(%2 Minute To Current_Timestamp), "
                                        "DateAdd(%2 Minute To Current_Timestamp))")
                             .arg(cooperador)
                             .arg(-minutos)});
    }

    // Answers the authority will give to the receipt query of this note.
    void RespondeRetorno(qint64 pk, const char* cStat, const char* xMotivo, const char* nProt)
    {
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        m_servidor.Responde("nfeRetAutorizacaoLote", RetConsReci(ProtNFe(chave, cStat, xMotivo, nProt)));
    }

    TKxTestDatabase m_banco;
    QByteArray m_xdgAntigo;
    int m_empresaAntiga;
    int m_cooperadorAntigo;
    TFaturamentoTeste m_faturamento;

    std::function<TNfeConfiguracaoWs()> m_configuracaoAntiga;
    std::function<void(TCertificadoA1&)> m_certificadoAntigo;
    std::function<bool(QWidget*, QString*)> m_pedeEmissaoAntigo;
    std::function<void(QWidget*, const TDanfe&)> m_mostraAntigo;
    std::function<void(qint64)> m_abreRetornoAntigo;
    std::function<void(TKxSendMail&)> m_enviaEmailAntigo;
    TKxMessageSink m_sinkAntigo;
    TKxModalRunner m_modalAntigo;

    std::function<void(qint64)> AntesDoRetorno;
    QString m_emissaoDigitada;
    QStringList m_chavesPrevia;
    std::vector<TEmailCapturado> m_emails;
    QStringList m_caixas;
    QStringList m_perguntas;
    std::deque<int> m_respostas;
    int m_telasEnvio = 0;
    int m_telasRetorno = 0;
    QString m_logEnvio;
    QString m_logRetorno;
};

}  // namespace nfetelas
