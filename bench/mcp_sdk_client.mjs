// The official TypeScript SDK client doing what mcp_bench does with ours, the same way:
//   node mcp_sdk_client.mjs <sdk folder> <server script> warm <warm-up calls> <rounds> <calls>
//     one client and one server; the warm-up calls untimed, then <rounds> rounds of <calls>
//     echo calls, each round timed.
//   node mcp_sdk_client.mjs <sdk folder> <server script> cold <rounds>
//     each round a fresh client and server: start, initialize and one echo call, timed; the
//     close after it is not, and the next round begins once the server has ended.
// Prints {"ms": [...], "cpuMs": [...]} at the end: wall time and this process's CPU time of
// each round.
import { pathToFileURL } from "node:url";

const [sdkDir, serverScript, mode, ...counts] = process.argv.slice(2);
const { Client } = await import(pathToFileURL(`${sdkDir}/dist/esm/client/index.js`).href);
const { StdioClientTransport } = await import(pathToFileURL(`${sdkDir}/dist/esm/client/stdio.js`).href);

const connect = async () => {
  const transport = new StdioClientTransport({ command: "node", args: [serverScript], stderr: "ignore" });
  const client = new Client({ name: "bench", version: "1.0" });
  await client.connect(transport);
  return client;
};

const echo = async (client, i) => {
  const result = await client.callTool({ name: "echo", arguments: { message: `mensagem ${i}` } });
  if (!result.content[0].text.endsWith(`mensagem ${i}`)) throw new Error("wrong echo");
};

// Resolves once the server child of the transport has exited.
const closed = async (client) => {
  const child = client.transport?._process;
  const exited = child && child.exitCode === null && child.signalCode === null
    ? new Promise((resolve) => child.once("exit", resolve)) : Promise.resolve();
  await client.close();
  await exited;
};

const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

const ms = [];
const cpu = [];
if (mode === "warm") {
  const [warmup, rounds, calls] = counts.map(Number);
  const client = await connect();
  for (let i = 0; i < warmup; i++) await echo(client, i);
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    const cpuStart = cpuMs();
    for (let i = 0; i < calls; i++) await echo(client, i);
    ms.push(performance.now() - start);
    cpu.push(cpuMs() - cpuStart);
  }
  await closed(client);
} else if (mode === "cold") {
  const [rounds] = counts.map(Number);
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    const cpuStart = cpuMs();
    const client = await connect();
    await echo(client, r);
    ms.push(performance.now() - start);
    cpu.push(cpuMs() - cpuStart);
    await closed(client);
  }
} else {
  throw new Error(`unknown mode ${mode}`);
}
console.log(JSON.stringify({ ms, cpuMs: cpu }));
