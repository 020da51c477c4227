import "./installImmediate";
import "./sendStart";
import { mountRoot } from "./Root";
import "./index.css";

mountRoot();
