#pragma once

// The steps the sales roads share: the loopback authority and the test
// certificate, the NF-e settings, the company's data, the NCM, the product,
// a client, an order, the billing wizard with its sending screens, the DANFE
// and a title received. What a road types and reads back comes in as
// parameters; each screen opened is handed to `Cabe` (a road that checks
// where its screens open says so there).

#include "estrada_fixture.h"

#include "classiffiscal.h"
#include "dmcom.h"
#include "frapedidosaidaitem.h"
#include "frmclassfiscal.h"
#include "frmconfignfesefaz.h"
#include "frmenvianfesped.h"
#include "frmfaturarpedidosaida.h"
#include "frmimprimedanfe.h"
#include "frmpedidosaida.h"
#include "frmretornonfesped.h"
#include "frmselectcertificate.h"
#include "itempedidosaida.h"
#include "kxdbgrid.h"
#include "kxmemo.h"
#include "manclifor.h"
#include "mancliforendereco.h"
#include "mancrec.h"
#include "mancrecacoes.h"
#include "mancrecdocbaixa.h"
#include "manempresa.h"
#include "manproduto.h"
#include "nfeentrada.h"
#include "notasaida.h"
#include "pedidosaida.h"
#include "pedidosaidaatendimentohandle.h"
#include "pedidosaidaatendimentoparanotahandle.h"
#include "poppler.h"
#include "../nfe/nfeservidor_fixture.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

namespace estrada_passos {

// The loopback authority answers a batch received.
inline QByteArray RetEnvi()
{
    return nfeteste::Ret("retEnviNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                                       "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                       "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                       "<infRec><nRec>351000012345678</nRec><tMed>1</tMed></infRec>");
}

} // namespace estrada_passos

class EstradaPassos : public EstradaFixture {
protected:
    // The road's own folder in the test's work folder (`modelo` ends in XXXXXX).
    explicit EstradaPassos(const char* modelo)
        : m_pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QString::fromLatin1(modelo)))
    {
    }

    // The company's identity, registrations and address as typed (an empty
    // state is not typed).
    struct TEmpresa {
        const char* Nome;
        const char* Reduzido;
        const char* Ie;
        const char* Endereco;
        const char* Numero;
        const char* Bairro;
        const char* Cep;
        const char* Telefone;
        const char* Uf = "";
    };

    // A client and its one address (default, delivery, commercial, billing
    // and invoicing) as typed; an empty kind of person is not typed. A
    // natural person's address asks the RG where a company's asks the IE.
    struct TCliente {
        const char* Nome;
        const char* Resumido;
        const char* Pessoa;
        const char* Documento;
        const char* Atividade;
        const char* Endereco;
        const char* Numero;
        const char* Bairro;
        const char* Cep;
        const char* Municipio;
        const char* Uf;
        const char* Ie;
    };

    // A line of an order: quantity and unit price as typed.
    struct TLinha {
        const char* Quantidade;
        const char* Unitario;
    };

    // The NF-e data folder in the road's folder, every service of the state
    // at the loopback authority, the test A1 offered when a certificate is
    // asked for.
    void PreparaNFe()
    {
        m_xdgAntigo = qgetenv("XDG_DATA_HOME");
        m_xdgTrocado = true;
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.filePath(QStringLiteral("dados"))));
        const QString servidores = m_pasta.filePath(QStringLiteral("servidores.ini"));
        QFile arquivo(servidores);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        QByteArray texto = "[Estados]\nSP=TESTE\n\n[TESTE-Homologacao]\n";
        for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                    "NfeInutilizacao", "RecepcaoEvento"})
            texto += QByteArray(servico) + "=" + m_servidor.Url("ws/" + QString::fromLatin1(servico)).toUtf8() + "\n";
        arquivo.write(texto);
        arquivo.close();
        m_trocados = true;
        m_ajusteAntigo = TNfeWebService::AjusteSessao;
        TNfeWebService::AjusteSessao = [servidores](TNfeConfiguracaoWs& configuracao) {
            configuracao.ArquivoServidores = servidores;
            configuracao.SegundosTotal = 20;
        };
        m_arquivoAntigo = TfrmSelectCertificate::EscolheArquivo;
        m_senhaAntiga = TfrmSelectCertificate::PedeSenha;
        TfrmSelectCertificate::EscolheArquivo = [](QWidget*) { return nfeteste::TCertificadoTeste::Instancia().Pfx(); };
        TfrmSelectCertificate::PedeSenha = [](QWidget*, QString* senha) {
            *senha = QString::fromLatin1(nfeteste::TCertificadoTeste::Senha);
            return true;
        };
    }

    // The session and certificate hooks and the data folder put back.
    void RestauraNFe()
    {
        if (m_trocados) {
            TNfeWebService::AjusteSessao = m_ajusteAntigo;
            TfrmSelectCertificate::EscolheArquivo = m_arquivoAntigo;
            TfrmSelectCertificate::PedeSenha = m_senhaAntiga;
            m_trocados = false;
        }
        if (m_xdgTrocado) {
            if (m_xdgAntigo.isEmpty())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", m_xdgAntigo);
            m_xdgTrocado = false;
        }
    }

    // Where a screen of the road opened; a road that checks it says how.
    virtual void Cabe(QWidget*) {}

    // The MDI screen of the menu action, handed to `Cabe`.
    template <class T>
    T* AbreTela(const char* acao)
    {
        T* tela = Abre<T>(acao);
        Cabe(tela);
        return tela;
    }

    // The screen of the menu action (modal or MDI), handed to `Cabe`, then to the step.
    template <class T>
    bool ExecutaTela(const char* acao, const std::function<void(T*)>& passo)
    {
        return Executa<T>(acao, [&](T* tela) {
            Cabe(tela);
            passo(tela);
        });
    }

    // The company of the fresh database (key 1) edited with those values and
    // saved; its screen is left open.
    void EditaEmpresa(const TEmpresa& dados)
    {
        auto* tela = AbreTela<TManEmpresa>("ACTTABGEREMP");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm1, "PK_EMPRESAS", 1)) << Caixas();
        TKxDataSet* empresa = tela->Dm()->qEmpresa;
        ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
        const auto texto = [](const char* valor) { return QString::fromUtf8(valor); };
        Preenche(tela, empresa,
                 {{"NOMEEMPRESA", texto(dados.Nome)},
                  {"NOMEREDUZIDO", texto(dados.Reduzido)},
                  {"TIPOPESSOA", QStringLiteral("J")},
                  {"CNPJ", QStringLiteral("12345678000195")},
                  {"IE", texto(dados.Ie)},
                  {"ENDERECO", texto(dados.Endereco)},
                  {"NUMERO", texto(dados.Numero)},
                  {"BAIRRO", texto(dados.Bairro)},
                  {"CEP", texto(dados.Cep)},
                  {"TELEFONE", texto(dados.Telefone)}});
        if (*dados.Uf)
            Preenche(tela, empresa, {{"FK_UF", texto(dados.Uf)}});
        Preenche(tela, empresa,
                 {{"DATAABERTURA", QStringLiteral("02/01/2020")},
                  {"DTINICIOATIVIDADE", QStringLiteral("02/01/2020")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("3")}});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    }

    // The NF-e settings: the test environment, the company's A1 installed
    // into the certificate store and chosen, the authority's CA.
    void ConfiguracaoNFe()
    {
        ExecutaTela<TFrmConfigNFeSefaz>("actConfigNFeSefaz", [&](TFrmConfigNFeSefaz* tela) {
            tela->cbAmbiente->setCurrentIndex(0);
            tela->rbRetrato->click();
            Modal = [this](QDialog* dialogo) {
                auto* lista = qobject_cast<TfrmSelectCertificate*>(dialogo);
                if (!lista)
                    return -1;
                Cabe(lista);
                TKxScriptedMessageSink caixas;
                lista->btnInstalar->click();
                EXPECT_EQ(caixas.Texts(), QStringList{});
                EXPECT_EQ(lista->lbList->count(), 1);
                lista->btnSelecionar->click();
                return lista->result();
            };
            tela->btnCertificadoNFe->click();
            Modal = nullptr;
            EXPECT_EQ(tela->edCertificado->text(), QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));
            tela->edArquivoCa->clear();
            QTest::keyClicks(tela->edArquivoCa, m_servidor.CaConfiavel());
            TKxScriptedMessageSink caixas;
            tela->BitBtn1->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT AMBIENTENFE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1")),
                  QStringLiteral("2"));
    }

    // The NCM of the notebooks typed on the fiscal classification screen.
    // Answers its key.
    QString Ncm()
    {
        auto* tela = AbreTela<TFrmClassFiscal>("ACTCOMTABFISCLAFIS");
        if (!tela)
            return {};
        EXPECT_EQ(Novo(tela, tela->ClassifFiscal()->GetInternalDataSet(),
                       {{"CODIGOREDUZIDO", QStringLiteral("CAD")},
                        {"DESCRICAO", QStringLiteral("CADERNOS")},
                        {"CLASSIFICACAO", QStringLiteral("48202000")},
                        {"DESMEMBRAMENTO", QStringLiteral("1")}}),
                  QString());
        const QString chave = tela->PKAtual.toString();
        FechaTelas();
        return chave;
    }

    // The notebook "CAD01" of the default group, sold by the unit, that the
    // stock may serve below zero; `consulta` reads back `esperado`.
    void NovoProduto(const QString& ncm, const QString& consulta, const QString& esperado)
    {
        auto* tela = AbreTela<TManProduto>("ACTCOMTABPROPRO");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->Produto(),
                       {{"PK_PRODUTO", QStringLiteral("CAD01")},
                        {"DESCRICAO", QStringLiteral("CADERNO UNIVERSITARIO 200 FOLHAS")},
                        {"DESCRICAORED", QStringLiteral("CADERNO 200F")},
                        {"PRODUTOSERVICO", QStringLiteral("P")},
                        {"FK_CLASFISCAL", ncm},
                        {"FK_UNIDADEESTOQUE", QStringLiteral("UN")},
                        {"GRUPOINVENTARIO", QStringLiteral("1")},
                        {"FK_GRUPOPROD", QStringLiteral("1")},
                        {"CST1DIGITO", QStringLiteral("0")},
                        {"QUANTIDADENEGAT", QStringLiteral("1")}}),
                  QString());
        EXPECT_EQ(Le(consulta), esperado);
        FechaTelas();
    }

    // A client with its address, saved; `consulta` (the client's key as %1)
    // reads back `esperado`. Answers the client's key.
    qint64 NovoCliente(const TCliente& dados, const char* consulta, const QString& esperado)
    {
        auto* tela = AbreTela<TManCliFor>("ACTTABGERCLICLIFOR");
        if (!tela)
            return 0;
        const auto texto = [](const char* valor) { return QString::fromUtf8(valor); };
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qCliFor, {{"NOME", texto(dados.Nome)}, {"NOMERESUMIDO", texto(dados.Resumido)}});
        if (*dados.Pessoa)
            Preenche(tela, tela->qCliFor, {{"TIPOPESSOA", texto(dados.Pessoa)}});
        Preenche(tela, tela->qCliFor,
                 {{"CPF", texto(dados.Documento)},
                  {"FK_ATIVIDADEEMPRESA", texto(dados.Atividade)},
                  {"CLIENTE", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbNovo), QStringList{});
        Preenche(tela, tela->qEndCliFor,
                 {{"ENDERECO", texto(dados.Endereco)},
                  {"NUMERO", texto(dados.Numero)},
                  {"BAIRRO", texto(dados.Bairro)},
                  {"CEP", texto(dados.Cep)},
                  {"FK_MUNICIPIO", texto(dados.Municipio)},
                  {"FK_UF", texto(dados.Uf)},
                  {"FK_PAIS", QStringLiteral("1058")},
                  {"CNPJ_CPF", texto(dados.Documento)},
                  {"IE", texto(dados.Ie)},
                  {"ENDDEFAULT", QStringLiteral("1")},
                  {"ENTREGA", QStringLiteral("1")},
                  {"COMERCIAL", QStringLiteral("1")},
                  {"COBRANCA", QStringLiteral("1")},
                  {"FATURAMENTO", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = tela->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
        EXPECT_EQ(Le(QString::fromLatin1(consulta).arg(chave)), esperado);
        FechaTelas();
        return chave;
    }

    // An order of "CAD01" for the client with that note operation, payment
    // condition and physical operation, one item a line, saved; `confere`
    // reads its screen and key before it closes. Answers the order's key.
    qint64 NovoPedido(qint64 cliente, const QString& operacao, const QString& condicao, const QString& operFisica,
                      std::initializer_list<TLinha> linhas,
                      const std::function<void(TfrmPedidoSaida*, qint64)>& confere)
    {
        auto* tela = AbreTela<TfrmPedidoSaida>("actPedidoSaida");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        TPedidoSaida* pedido = tela->Pedido();
        EXPECT_TRUE(pedido->IsEditing());
        Preenche(tela, pedido->GetInternalDataSet(),
                 {{"FK_CLIFOR", QString::number(cliente)}, {"FK_OPERNOTA", operacao}, {"FK_CONDPAGTO", condicao}});
        TfraPedidoSaidaItem* itens = tela->fraItens;
        for (const TLinha& linha : linhas) {
            EXPECT_EQ(Clica(itens->ToolNavigator, nbNovo), QStringList{});
            TItemPedidoSaida* item = pedido->GetItems();
            item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("CAD01"));
            itens->FK_PRODUTOExit();
            Preenche(tela, item->GetInternalDataSet(),
                     {{"FK_OPERFISICA", operFisica},
                      {"FK_UNIDADEFISICA", QStringLiteral("UN")},
                      {"QUANTIDADE", QString::fromLatin1(linha.Quantidade)},
                      {"VLRUNITARIO", QString::fromLatin1(linha.Unitario)}});
            EXPECT_EQ(Clica(itens->ToolNavigator, nbGravar), QStringList{});
            EXPECT_FALSE(item->IsEditing());
        }
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        confere(tela, chave);
        FechaTelas();
        return chave;
    }

    // The send screen the billing opens for the note: listed, sent; the
    // return processed at once.
    int EnvioNFe(QDialog* dialogo)
    {
        if (auto* envio = qobject_cast<TFrmEnviaNfeSped*>(dialogo)) {
            Cabe(envio);
            ++m_envios;
            m_servidor.Responde("nfeAutorizacaoLote", estrada_passos::RetEnvi());
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            envio->Navega(2);
            EXPECT_EQ(envio->gridNf->SelectedCount(), 1);
            envio->Navega(2);
            m_logEnvio = envio->Memo1->toPlainText();
            m_caixasEnvio = caixas.Texts();
            return 1;
        }
        if (auto* retorno = qobject_cast<TFrmRetornoNfeSped*>(dialogo)) {
            Cabe(retorno);
            ++m_retornos;
            const QString chave = Le(QStringLiteral("SELECT ID_NFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(m_nota));
            m_servidor.Responde("nfeRetAutorizacaoLote",
                                nfeteste::RetConsReci(nfeteste::ProtNFe(chave, "100", "Autorizado o uso da NF-e",
                                                                        "135260000054321")));
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDNO;
            retorno->Navega(2);
            retorno->Navega(2);
            m_logRetorno = retorno->Memo1->toPlainText();
            m_caixasRetorno = caixas.Texts();
            return 1;
        }
        return -1;
    }

    // The billing wizard walked from its first page to the notes to print,
    // each page known by its caption (and, when `total` is given, the
    // orders' and notes' grids showing it); `antesDeEmitir` reads the last
    // page; then the note issued and sent. Answers the note's key.
    qint64 EmiteNota(TfrmFaturarPedidoSaida* tela, const QString& total,
                     const std::function<void()>& antesDeEmitir = {})
    {
        const auto pagina = [tela] { return tela->PageCaption(tela->Pages->currentWidget()); };
        EXPECT_EQ(pagina(), QStringLiteral("Faturamento de Pedidos Pendentes"));
        TKxScriptedMessageSink caixas;
        caixas.DefaultAnswer = IDNO;
        for (const char* seguinte : {"Selecione os Clientes", "Pedidos Pendentes", "Notas Geradas",
                                     "Notas a Imprimir"}) {
            tela->btnNext->click();
            QApplication::processEvents();
            EXPECT_EQ(pagina(), QString::fromUtf8(seguinte)) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            if (pagina() != QString::fromUtf8(seguinte))
                return 0;
            if (total.isEmpty())
                continue;
            if (tela->Pages->currentWidget() == tela->tbsPedidos) {
                EXPECT_EQ(Coluna(tela->grdPedidos, QStringLiteral("Total Pedido")), QStringList{total});
            }
            if (tela->Pages->currentWidget() == tela->tbsFaturando) {
                EXPECT_EQ(Coluna(tela->grdNotas, QStringLiteral("Total Nota")), QStringList{total});
            }
        }
        EXPECT_EQ(tela->Handle()->ParaNota()->QtdNotas(), 1);
        if (antesDeEmitir)
            antesDeEmitir();
        const qint64 nota = tela->Handle()->ParaNota()->Nota(0)->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        m_nota = nota;
        // An NF-e series: the note goes to the sending screen.
        std::function<int(QDialog*)> anterior = Modal;
        Modal = [this](QDialog* dialogo) { return EnvioNFe(dialogo); };
        tela->btnNext->click();
        QApplication::processEvents();
        Modal = anterior;
        EXPECT_EQ(pagina(), QStringLiteral("Processo Terminado"));
        EXPECT_EQ(caixas.Texts(), QStringList{});
        return nota;
    }

    // The billing sent the note once and processed its return once, the
    // authority's authorisation in the return's log; given a note, the
    // protocol stored with its NF-e.
    void ConfereAutorizacao(qint64 nota)
    {
        EXPECT_EQ(m_envios, 1);
        EXPECT_EQ(m_retornos, 1);
        EXPECT_EQ(m_caixasEnvio, QStringList{QStringLiteral("Deseja processar o Retorno da NF-e ?")})
            << m_logEnvio.toStdString();
        EXPECT_TRUE(m_logRetorno.contains(QStringLiteral("Autorizado o uso da NF-e"))) << m_logRetorno.toStdString();
        if (nota > 0) {
            EXPECT_EQ(Le(QStringLiteral("SELECT NUMPROTOCOLOREC FROM NFE WHERE PK_PEDIDONOTA = %1").arg(nota)),
                      QStringLiteral("135260000054321"));
        }
    }

    // "Impressão de DANFE": the day's authorised note ticked, "Salvar PDF"
    // into a folder. Answers the PDF's path.
    QString Danfe()
    {
        const QString pasta = m_pasta.filePath(QStringLiteral("danfe"));
        QDir().mkpath(pasta);
        const auto escolhe = TNfeTelasSefaz::EscolhePasta;
        TNfeTelasSefaz::EscolhePasta = [pasta](QWidget*, const QString&) { return pasta; };
        ExecutaTela<TFrmImprimeDanfe>("actImprimeDanfe", [&](TFrmImprimeDanfe* tela) {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDNO;
            tela->show();
            tela->btnNext->click();
            QApplication::processEvents();
            EXPECT_EQ(tela->Lista()->RecordCount(), 1);
            tela->BtnTodas->click();
            EXPECT_EQ(tela->gridNf->SelectedCount(), 1);
            tela->SpeedButton3->click();
            EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Deseja abrir a pasta dos arquvios salvos ??")});
            tela->reject();
        });
        TNfeTelasSefaz::EscolhePasta = escolhe;
        const QStringList pdfs = QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        EXPECT_EQ(pdfs, QStringList{QStringLiteral("NFe000001.pdf")});
        return pdfs.isEmpty() ? QString() : QDir(pasta).filePath(pdfs.first());
    }

    // The DANFE saved is a PDF whose text shows each of those texts.
    static void ConfereDanfe(const QString& pdf, std::initializer_list<const char*> textos)
    {
        QFile arquivo(pdf);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(arquivo.read(5) == "%PDF-");
        const QString danfe = Poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char* texto : textos)
            EXPECT_TRUE(danfe.contains(QString::fromLatin1(texto))) << texto << "\n" << danfe.toStdString();
    }

    // The title shown on the receivables screen (38,75 to receive) received
    // in cash on the screen its button opens; `antes` reads the screen
    // before the click.
    void RecebeTitulo(TmanCRec* tela, qint64 titulo, const std::function<void()>& antes = {})
    {
        QStringList caixasBaixa;
        Modal = [&](QDialog* dialogo) {
            auto* baixa = qobject_cast<TmanCRecDocBaixa*>(dialogo);
            if (!baixa)
                return -1;
            baixa->show();
            Cabe(baixa);
            Preenche(baixa, baixa->Baixa(), {{"FK_TIPODOC", QStringLiteral("40")}});
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            baixa->btnBaixaLiquid->click();
            caixasBaixa = caixas.Texts();
            return baixa->Baixou() ? 1 : 0;
        };
        {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            if (antes)
                antes();
            EXPECT_EQ(tela->edtSaldoReceber->text(), QStringLiteral("38,75"));
            tela->Acoes->btnBaixaTitulo->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        }
        Modal = nullptr;
        EXPECT_EQ(caixasBaixa, (QStringList{QStringLiteral("Confirma Baixa \"Total\"?"),
                                            QStringLiteral("Baixa   Realizada c/ Sucesso !")}));
        EXPECT_EQ(Le(QStringLiteral("SELECT CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)), FK_SITUACAO FROM FINCREC "
                                    "WHERE PK_CREC = %1")
                         .arg(titulo)),
                  QStringLiteral("38.75|10"));
    }

    // The texts a grid shows in the column of that caption (in any case), row by row.
    static QStringList Coluna(QTableView* grade, const QString& titulo)
    {
        QAbstractItemModel* modelo = grade ? grade->model() : nullptr;
        if (!modelo)
            return {QStringLiteral("<sem grade>")};
        for (int coluna = 0; coluna < modelo->columnCount(); ++coluna) {
            if (modelo->headerData(coluna, Qt::Horizontal).toString().compare(titulo, Qt::CaseInsensitive) != 0)
                continue;
            QStringList textos;
            for (int linha = 0; linha < modelo->rowCount(); ++linha)
                textos << modelo->index(linha, coluna).data(Qt::DisplayRole).toString().trimmed();
            return textos;
        }
        QStringList titulos;
        for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
            titulos << modelo->headerData(coluna, Qt::Horizontal).toString();
        return {QStringLiteral("<sem coluna %1 entre: %2>").arg(titulo, titulos.join(QLatin1Char(',')))};
    }

    QTemporaryDir m_pasta;
    kovateste::TSoapServidorTeste m_servidor{nfeteste::TCertificadoTeste::Instancia().CaPem()};
    QByteArray m_xdgAntigo;
    bool m_xdgTrocado = false;
    // The NF-e session and certificate hooks replaced (and put back at the end).
    bool m_trocados = false;
    std::function<void(TNfeConfiguracaoWs&)> m_ajusteAntigo;
    std::function<QString(QWidget*)> m_arquivoAntigo;
    std::function<bool(QWidget*, QString*)> m_senhaAntiga;
    // The note the billing issued last, and what its sending showed.
    qint64 m_nota = 0;
    int m_envios = 0;
    int m_retornos = 0;
    QString m_logEnvio;
    QString m_logRetorno;
    QStringList m_caixasEnvio;
    QStringList m_caixasRetorno;
};
